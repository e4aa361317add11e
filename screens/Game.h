#pragma once
// The game screen: the running score (and a timed-run text) during a run, with the pause control
// in the top-left corner that pauses the controller and opens the pause popup; a completed level
// says so in a banner below the notices, which leaves with the screen.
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
    // "LEVEL n" over "COMPLETE!", low on the screen over the near plates: the ball's jump goes
    // up from the last plate, the praise words sit beside it and the notices and HUD above.
    struct Complete {
        Node* banner = nullptr;
        Text* level = nullptr;
        Text* word = nullptr;
    };

    Texts texts;
    Buttons buttons;
    Complete complete;

    static constexpr float kBannerY = -1480;  // from the top edge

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
    // The level just completed pops in; it stays until the screen hides.
    void OnComplete();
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
    Text* levelShadow_ = nullptr;
};

}  // namespace Screens
