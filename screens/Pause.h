#pragma once
// The pause popup, opened from the game screen during a run: resume, restart, back to the menu
// and the settings. It lives under the game screen while open.
#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/PopupsPopup.h"

class Button;
class Text;

namespace Popups {

class Pause : public Popup {
public:
    struct Buttons {
        Button* resume = nullptr;
        Button* restart = nullptr;
        Button* menu = nullptr;
        Button* more = nullptr;
    };
    struct Texts {
        Text* title = nullptr;
    };

    Buttons buttons;
    Texts texts;

    static Pause* Build(engine::Scene& scene, engine::GameObject* parent);

    bool CustomShow() override;  // true
    bool CustomHide() override;  // true
    void OnHide() override;

    // Handlers.
    void OnClose();
    void OnRestart();
    void OnMenu();
    void OnMore();

private:
    void WhiteOut(engine::Action next);
    void WhiteOutAway();
    void StopRun();
};

}  // namespace Popups
