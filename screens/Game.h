#pragma once
// The game screen: the running score (and a timed-run text) during a run, with the pause control
// in the top-left corner that pauses the controller and opens the pause popup.
#include <cstdint>

#include "engine/Scene.h"
#include "framework/ScreensScreen.h"

class Button;
class Text;

namespace Screens {

class Game : public Screen {
public:
    struct Texts {
        Text* score = nullptr;       // "^1": the run score
        Text* time = nullptr;        // shown while a run is timed
        Text* timeShadow = nullptr;  // a dark copy under `time`, so it reads over the track
    };
    struct Buttons {
        Button* pause = nullptr;  // the pause control
    };

    Texts texts;
    Buttons buttons;

    static Game* Build(engine::Scene& scene, engine::GameObject* parent);

    bool CustomShow() override;  // false
    void OnShow() override;
    void OnHide() override;
    void OnTimeStart();
    // action: true when the player paused (the controller is paused here); false when the
    // environment reports a pause it made.
    void OnPause(bool action = false);
    void OnResume();
    // The run score; the best score on `texts.time` once it changes (the run may beat it).
    void UpdateData();
    void OnLose() {}
    // The pause control: pause the controller and open the pause popup.
    void OnPauseButton();
    // A run whose window is minimised or loses the focus pauses as if the control were pressed;
    // the player resumes it.
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    // Pauses a playing run on behalf of `source` and opens the pause popup.
    void PauseRun(const char* source);
    // The score and its companions in normal or large type, as the switch stands.
    void ApplyTextSize();
    void Update() override;  // follows the large-text switch

private:
    uint32_t textLook_ = 0;
    void SetBest(int32_t best);
    int32_t shownBest_ = -1;
};

}  // namespace Screens
