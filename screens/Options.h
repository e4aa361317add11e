#pragma once
// The settings screen's second page: the accessibility switches (reduced flashing, reduced
// motion, high contrast, large text), the audio offset with its steps, and the way into the
// latency calibration. Every change takes effect on the next frame and is stored at once.
#include "engine/Scene.h"
#include "framework/Accessibility.h"
#include "framework/PopupsPopup.h"
#include "screens/SettingsRows.h"
#include "screens/UiKit.h"

class Button;
class Text;
namespace Buttons {
class Switch;
}  // namespace Buttons

namespace Popups {

class Options : public Popup {
public:
    struct Buttons {
        ::Buttons::Switch* flashing = nullptr;
        ::Buttons::Switch* motion = nullptr;
        ::Buttons::Switch* contrast = nullptr;
        ::Buttons::Switch* largeText = nullptr;
        Button* minus = nullptr;  // the audio offset's steps
        Button* plus = nullptr;
        Button* calibrate = nullptr;
        Button* close = nullptr;
    };
    struct Texts {
        Text* title = nullptr;
        Text* offset = nullptr;  // the audio offset's value
        Text* hint = nullptr;
    };
    static constexpr int kOffsetStep = 10;  // ms per tap of - or +

    Buttons buttons;
    Texts texts;
    Node* background = nullptr;
    SettingsRows list;

    static Options* Build(engine::Scene& scene, engine::GameObject* parent);

    bool CustomShow() override;
    bool CustomHide() override;
    void Update() override;

    void UpdateButtons();
    void OnSwitch(Accessibility::Switch s);
    void OnOffset(int stepMs);
    void OnCalibrate();
    void OnClose();

private:
    void ShowOffset(bool pulse);
    UiKit::TitleBar bar_;
    UiKit::ReturnFocus focus_;
    int shownOffset_ = 0;
    bool closing_ = false;
};

}  // namespace Popups
