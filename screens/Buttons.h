#pragma once
// Two button kinds of the settings screen: the on/off switch and the social button that pays
// gems once for the first visit of each network.
#include <cstdint>
#include <string>

#include "engine/Scene.h"
#include "engine/Types.h"
#include "framework/Button.h"

class Controller;
class Text;

namespace Buttons {

// A tap toggles ENABLE and DISABLE with a 0.1 s animation, then runs the click handlers.
class Switch : public Button {
public:
    enum class State : int32_t { NONE = 0, ENABLE = 1, DISABLE = 2 };
    static constexpr engine::Color kEnable{0.918f, 0.643f, 0, 1};
    static constexpr engine::Color kDisable{0.486f, 0.486f, 0.486f, 1};
    static constexpr float kKnobOn = 40, kKnobOff = -45, kTime = 0.1f;

    Node* element = nullptr;  // the knob
    Node* text1 = nullptr;    // on label
    Node* text2 = nullptr;    // off label
    Node* face = nullptr;     // the coloured track
    State state = State::NONE;

    // The look of `s`; setting the current state again does nothing.
    void SetState(State s, bool animate = false);
    void OnPointerClick() override;

    static Switch* Build(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                         engine::Vec2 position);

private:
    bool toggling_ = false;
};

// Opens its network page (the click handlers); the first tap on each network pays 50 gems. Its
// face shows the network's drawn icon ("UI/<icon>").
class Social : public Button {
public:
    static constexpr int32_t kReward = 50;

    Controller* controller = nullptr;
    Node* background = nullptr;  // the reward badge
    std::string index;           // the stored flag that records the reward

    void OnCreate() override;
    void OnPointerClick() override;

    static Social* Build(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                         engine::Vec2 position, const std::string& icon, engine::Color face,
                         const std::string& index);
};

}  // namespace Buttons
