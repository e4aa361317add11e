#pragma once
// The side trips of autoplay between runs, tapped like a person would: the settings screen from
// the first menu and now and then from the finish screen (a switch flipped and back, the
// leaderboard, a social page, the rate-us popup, the accessibility and audio page), the capture
// screen and its share, answers to the rate-us popup (stars, sometimes a review typed in), and
// once per session a trip to the background and back, the way minimising the window goes.
#include <cstdint>
#include <random>

#include "engine/Types.h"

class Button;
class Controller;
namespace Popups {
class Leaderboard;
}
namespace engine {
class GameObject;
}

class AutoplayVisits {
public:
    // True while a visit drives the pointer (the run driver waits). The rate-us popup a completed
    // level brings up is always answered; `trips` adds the side trips.
    bool Step(Controller* c, float dt, bool trips);

    int moreVisits = 0, captureVisits = 0, rateAnswers = 0, leaderboardViews = 0, backgroundTrips = 0;
    int switchFlips = 0, socialTaps = 0, pageVisits = 0;

    // The visits draw from their own generator, apart from the game's, like the run driver.
    void Seed(uint32_t seed) { random_.seed(seed ^ 0x5eed5u); }

private:
    enum class Plan { NONE, MORE, CAPTURE, RATE_OFFER, BACKGROUND };
    bool TapButton(Button* b);
    bool TapObject(engine::GameObject* go);
    bool AnswerRate(Controller* c);
    bool RunMore(Controller* c);
    bool RunCapture(Controller* c);
    void Decide(Controller* c);
    void Wait(float seconds) { wait_ = seconds; }

    int Draw(int min, int maxExclusive);
    float Draw(float min, float max);
    std::mt19937 random_;
    bool pendingUp_ = false;
    engine::Vec2 upAt_{0, 0};
    float wait_ = 0;
    int32_t lastState_ = -1;
    int finishes_ = 0;
    bool menuVisited_ = false;
    Plan plan_ = Plan::NONE;
    int step_ = 0;
    int rateStep_ = 0;
    int32_t stars_ = 0;
    int switchPick_ = 0;
    Popups::Leaderboard* view_ = nullptr;
    bool typeReview_ = false;
    float background_ = -1;  // seconds left in the background
    float planTime_ = 0;     // seconds since the plan began (a stuck visit gives up)
};
