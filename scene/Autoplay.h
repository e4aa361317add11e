#pragma once
// Plays the game like a person, through the same pointer events a player makes: taps the play
// area to start, drags sideways toward the next plate and its gems, answers the revive offer,
// the finish screen and the ad cards by tapping their buttons, and counts the runs. Skill 0..1:
// lower skill reacts later and aims worse, so it misses plates sometimes.
#include <cstdint>
#include <random>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "scene/AutoplayVisits.h"

class Button;
class Controller;
class Plate;

class Autoplay : public engine::Behaviour {
public:
    struct Options {
        float skill = 0.9f;
        int runs = -1;           // quit the app after this many runs (-1: never)
        int watchRevive = 50;    // percent of revive offers answered with the video
        int takeOffer = 30;      // percent of finish screens where a shown video offer is taken
        int pauses = 30;         // percent of runs paused once from the pause control
        float pauseSeconds = 0;  // time on the pause popup before "RESUME" (<= 0: 2 to 4 s)
        // The driver's own draws (aim noise, pauses, answers) come from this seed, apart from the
        // game's generator, so a recorded run replays without the driver.
        uint32_t seed = 0;
        bool drive = true;          // false: only watch and report the runs (a replay plays them)
        bool spinFromMenu = false;  // take a free spin waiting on the menu before the run
        bool visits = false;        // side trips: settings, capture, rate-us, the background
    };
    struct RunStats {
        int32_t level = 0;
        int32_t plates = 0;
        int32_t score = 0;
        int32_t gems = 0;
        std::string result;  // "fall", "spike" or "complete"
        std::string revive;  // "watched" or "declined"; empty when no revive was offered
    };

    Options options;
    Controller* controller = nullptr;  // the scene's controller, found when the driver is made
    int runsDone = 0;
    RunStats last;
    int adCardsClosed = 0;   // ad cards closed with their close button
    int storeVisits = 0;     // store visits made from the finish screen
    int storePurchases = 0;  // items bought there with gems
    int offersTaken = 0;     // video offers tapped (finish screen, present, wheel)
    int pausesTaken = 0;     // runs paused and resumed from the pause popup

    // An object carrying the driver; call after the game scene is built.
    static Autoplay* Create(engine::Scene& scene, const Options& options);
    // "--autoplay" / "--autoplay=0.4": the skill given (default when empty or unreadable).
    static float ParseSkill(const std::string& value, float fallback = 0.9f);
    // Whether a player could tap the button now: live, interactable, fully faded in and under
    // no group that lets presses through.
    static bool Tappable(const Button* button);

    // Off by default. On, every Update adds its wall-clock time to `seconds`: the benchmarks
    // report the driver apart from the game it plays, which a player's game does not carry.
    struct SelfTime {
        bool on = false;
        double seconds = 0;
    };
    SelfTime selfTime;

    void Update() override;

private:
    void Drive();
    enum class Phase { WAIT, START, PLAY, END };
    enum class ReviveAnswer { WATCH, CLOSE, WAIT_OUT };
    void StartRun();
    void Steer();
    void EndRun(const std::string& result);
    void Report();  // the run line and event, once the revive's answer is known
    void EnterState(int32_t state);
    bool AnswerAdCard(float dt);  // true while a card covers the game
    void AnswerRevive(float dt);
    void AnswerFinish(float dt);
    bool AnswerPause(float dt);  // true while the run is paused or being paused
    // The reward popups and screens: claims the day, spins the wheel, closes the popups. True
    // while one of them is up.
    bool AnswerRewards(float dt);
    void RestartWithoutScreen();
    bool Tap(Button* button);  // down now, up next frame; false when it cannot be tapped
    void Press(engine::Vec2 pixels);
    void ReleasePointer();
    float AimX();        // world x to aim for
    float HumanDelay();  // a person's pause before a tap
    int Draw(int min, int maxExclusive);
    float Draw(float min, float max);
    std::mt19937 random_;
    Phase phase_ = Phase::WAIT;
    float timer_ = 0;
    float reaction_ = 0;
    float noise_ = 0;
    float aimX_ = 0;
    float heldX_ = 0;  // pixel x of the held pointer
    bool held_ = false;
    float lastPlateX_ = 0;
    Plate* nextPlate_ = nullptr;  // the last answer for the next plate (checked before use)
    bool tapUp_ = false;          // release the tap made last frame
    engine::Vec2 tapAt_{0, 0};
    int32_t landingsAtStart_ = 0;
    int32_t gemsAtStart_ = 0;
    int32_t lastPlateIndex_ = -1;
    int32_t state_ = -1;  // the controller state seen last frame
    bool reportPending_ = false;
    bool reviveOffered_ = false;
    ReviveAnswer reviveAnswer_ = ReviveAnswer::CLOSE;
    float answerWait_ = -1;  // seconds left before the next answer tap (-1: not counting)
    float stateTime_ = 0;    // seconds in the current state
    bool offerDecided_ = false;
    float cardWait_ = -1;
    int32_t pauseAt_ = -1;     // landing count at which this run is paused (-1: not this run)
    float pauseWait_ = -1;     // seconds left on the pause popup
    double songAtPause_ = -1;  // the song's position as the pause began
    // Unlock popups and store visits (AutoplayStore.cpp).
    bool AnswerUnlockPopup(float dt);  // true while one covers the game
    float popupWait_ = -1;
    // On the finish screen: opens the store when a locked item is affordable (true: tapped).
    bool MaybeVisitStore();
    void ReserveStoreVisit();  // room for a visit's line and owned list, made at the first state
    // In the store: maybe another tab, a purchase, maybe another song, then close.
    void AnswerStore(float dt);
    enum class StoreStep { TAB, BUY, SONG, CLOSE, DONE };
    StoreStep storeStep_ = StoreStep::DONE;
    float storeWait_ = -1;
    bool storeDecided_ = false;
    bool songWanted_ = false;
    int storeScrolls_ = 0;
    std::string storeLine_;
    float rewardWait_ = -1;
    int rewardChoice_ = 100;   // drawn once per reward: below takeOffer takes its video
    bool videoAsked_ = false;  // this reward's video was asked for once: a refusal is not retried
    bool rewardUp_ = false;    // a reward was on screen last frame

public:
    AutoplayVisits visits;  // the settings, capture and rate-us trips between runs
};
