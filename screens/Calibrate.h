#pragma once
// The latency calibration: a steady click plays on the music clock and the player taps (a click
// anywhere, Space, Enter or a pad's A) on each one. After the taps it proposes the median offset
// with its spread; ACCEPT stores it as the audio offset, RETRY starts over, the close button (or
// Escape) leaves without a change. Opened from the settings and by --calibrate.
#include <memory>

#include "engine/Audio.h"
#include "engine/Scene.h"
#include "framework/PopupsPopup.h"
#include "gameplay/Calibration.h"
#include "screens/UiKit.h"

class Button;
class Text;

namespace Popups {

class Calibrate : public Popup {
public:
    struct Buttons {
        Button* tap = nullptr;  // the whole surface behind the others
        Button* accept = nullptr;
        Button* retry = nullptr;
        Button* close = nullptr;
    };
    struct Texts {
        Text* title = nullptr;
        Text* hint = nullptr;
        Text* count = nullptr;
        Text* result = nullptr;
        Text* spread = nullptr;
    };

    Buttons buttons;
    Texts texts;
    ::Calibration calibration;
    engine::AudioSource* click = nullptr;  // the metronome track, played as the music while shown

    static Calibrate* Build(engine::Scene& scene, engine::GameObject* parent);
    // A click track of `periods` clicks `period` seconds apart, as WAV bytes.
    static std::vector<uint8_t> ClickTrack(double period, int periods);

    bool CustomShow() override;
    bool CustomHide() override;
    void Update() override;

    void OnTap();
    void OnAccept();
    void OnRetry();
    void OnClose();

private:
    void Begin();
    void ShowResult(bool on);
    void StopClicks();
    UiKit::ReturnFocus focus_;
    // The song the calibration interrupted, put back as it was.
    bool songPlaying_ = false, songPaused_ = false;
    double songTime_ = 0;
};

}  // namespace Popups
