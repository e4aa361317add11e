#pragma once
// A column of settings rows, laid out top to bottom in the order they are added: a label with a
// switch, a wide button, or a row of the caller's own making. The settings screen and its
// accessibility page share it, so their rows look, enter, leave and take the focus alike.
#include <functional>
#include <string>
#include <vector>

#include "engine/Function.h"
#include "engine/Scene.h"
#include "engine/Types.h"

class Button;
class Node;
class Text;
namespace Buttons {
class Switch;
}  // namespace Buttons

class SettingsRows {
public:
    static constexpr float kWidth = 860;
    static constexpr float kHeight = 150;
    static constexpr float kStep = 175;

    struct Row {
        Node* node = nullptr;
        Text* label = nullptr;
        ::Buttons::Switch* toggle = nullptr;
        Button* button = nullptr;
        std::function<bool()> isOn;       // switch rows: the setting's state
        std::function<bool()> available;  // absent rows are not shown (no rumble, no vibration row)
    };

    // `top` is the centre of the first row and `bottom` the lowest a row may sit, both from the
    // centre of `parent`; rows close up when more than fit at kStep.
    void Attach(engine::GameObject* parent, float top, float bottom);

    ::Buttons::Switch* AddSwitch(engine::Scene& scene, const std::string& name, const std::string& label,
                                 std::function<bool()> isOn, engine::Action onToggle,
                                 std::function<bool()> available = nullptr, int fontSize = 64);
    Button* AddButton(engine::Scene& scene, const std::string& name, const std::string& label,
                      const std::string& icon, engine::Color face, engine::Action onClick, int fontSize = 60);
    // A plain row panel for the caller to fill.
    Node* AddPanel(engine::Scene& scene, const std::string& name);

    // Entrance of every available row (absent ones are hidden), one after another.
    void Enter();
    void Exit();
    // Each switch takes its setting's state, without animation.
    void UpdateSwitches();
    // The y of row `i` among the shown rows.
    float RowY(int i) const;

    engine::GameObject* parent = nullptr;
    std::vector<Row> rows;

private:
    Node* MakePanel(engine::Scene& scene, const std::string& name);
    int Shown() const;
    float top_ = 0, bottom_ = 0;
};
