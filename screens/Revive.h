#pragma once
// The revive offer after a loss: the score and the level progress reached, a rewarded video to
// go on from the failure plate, and a count-down ring; declining or running out ends in FINISH.
#include <string_view>

#include "engine/Audio.h"
#include "engine/Scene.h"
#include "framework/ScreensScreen.h"

class Button;
class Text;

namespace Screens {

class Revive : public Screen {
public:
    struct Buttons {
        Button* action = nullptr;  // watch a video to revive
        Button* close = nullptr;   // decline
    };
    struct Texts {
        Text* score = nullptr;       // the run score
        Text* decoration = nullptr;  // the caption
        Text* complete = nullptr;    // level progress in whole percent
    };
    struct Audio {
        engine::AudioSource* revive = nullptr;  // plays while the offer is open
    };

    static constexpr std::string_view kProgressKey = "revive_progress";
    static constexpr std::string_view kCloseDelayKey = "revive_btn_close_delay";
    static constexpr float kDefaultProgress = 10;
    static constexpr float kDefaultCloseDelay = 3;
    static constexpr float kMinProgress = 1;  // seconds; the close delay is 0..kMaxProgress
    static constexpr float kMaxProgress = 60;
    // Game seconds the screen waits for the ad layer's answer to a video request (an ad on screen
    // stops game time, so this counts only the waiting): past it the offer counts as refused.
    static constexpr float kAnswerTimeout = 75;
    static constexpr std::string_view kAnswerTimer = "revive.answer";

    Buttons buttons;
    Texts texts;
    Node* score = nullptr;        // score node
    Node* decoration1 = nullptr;  // glow behind the offer
    Node* decoration2 = nullptr;  // the count-down ring (its image's fill is the time left)
    Audio audio;

    static Revive* Build(engine::Scene& scene, engine::GameObject* parent);

    bool CustomShow() override;  // true
    bool CustomHide() override;  // true
    void OnHide() override;

    void OnAction();
    void OnClose();
    // Whole percent of a 0..1 progress (0.437 -> 43).
    static int PercentOf(float progress);

private:
    void OnRevived();
    Text* bestText_ = nullptr;
    bool waitingVideo_ = false;
    int32_t request_ = 0;  // answers to an older request are ignored
};

}  // namespace Screens
