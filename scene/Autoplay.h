#pragma once
// Plays the game like a person, through the same pointer events a player makes: taps the play
// area to start, drags sideways toward the next plate and its gems, restarts finished runs and
// counts them. Skill 0..1: lower skill reacts later and aims worse, so it misses plates sometimes.
#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Types.h"

class Button;

class Autoplay : public engine::Behaviour {
public:
    struct Options {
        float skill = 0.9f;
        int runs = -1;  // quit the app after this many runs (-1: never)
    };
    struct RunStats {
        int32_t level = 0;
        int32_t plates = 0;
        int32_t score = 0;
        int32_t gems = 0;
        std::string result;  // "fall", "spike" or "complete"
    };

    Options options;
    int runsDone = 0;
    RunStats last;

    // An object carrying the driver; call after the game scene is built.
    static Autoplay* Create(engine::Scene& scene, const Options& options);
    // "--autoplay" / "--autoplay=0.4": the skill given (default when empty or unreadable).
    static float ParseSkill(const std::string& value, float fallback = 0.9f);

    void Update() override;

private:
    enum class Phase { WAIT, START, PLAY, END };
    void StartRun();
    void Steer();
    void EndRun(const std::string& result);
    void Restart();
    void AnswerRevive();
    bool Tap(Button* button);  // down now, up next frame; false when it cannot be tapped
    void Press(engine::Vec2 pixels);
    void ReleasePointer();
    float AimX();  // world x to aim for
    Phase phase_ = Phase::WAIT;
    float timer_ = 0;
    float reaction_ = 0;
    float noise_ = 0;
    float aimX_ = 0;
    float heldX_ = 0;  // pixel x of the held pointer
    bool held_ = false;
    float lastPlateX_ = 0;
    bool tapUp_ = false;  // release the tap made last frame
    engine::Vec2 tapAt_{0, 0};
    int32_t landingsAtStart_ = 0;
    int32_t gemsAtStart_ = 0;
    int32_t lastPlateIndex_ = -1;
};
