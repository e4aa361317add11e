#pragma once
// Frame time for the game. The app loop advances it; tests step it by hand. The wall clock
// (local time, seconds since 1970) is replaceable so timers can be tested.
#include <cstdint>
#include <functional>

namespace engine {

class Clock {
public:
    static float deltaTime;          // scaled frame time, seconds
    static float unscaledDeltaTime;  // real frame time
    static float fixedDeltaTime;     // physics step, 1/60 s
    static float timeScale;
    static double time;          // scaled seconds since start
    static double unscaledTime;  // real seconds since start
    static int64_t frameCount;

    // Advances by one frame of `unscaledDt` seconds.
    static void Advance(float unscaledDt);
    static void Reset();

    // Local wall-clock time in seconds since 1970-01-01 00:00:00 local time.
    static double LocalWallSeconds();
    static void SetWallClock(std::function<double()> source);  // empty restores the real clock
    static bool HasWallClock();                                // a replacement is installed
    // A shift added to every wall-clock read, real or replaced (QA's "come back tomorrow").
    static void SetWallOffset(double seconds);
    static double WallOffset();
};

}  // namespace engine
