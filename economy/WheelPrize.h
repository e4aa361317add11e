#pragma once
// The spin wheel's rules apart from its looks: the one-hour stamp "wheel.time", where the disc
// stops for a segment, which prize a segment can still pay, and the prize that a spin has won
// but not yet handed out ("wheel.prize"), so a kill during the spin pays it on the next visit
// instead of losing it.
#include <cstdint>

class ControllerStore;

class WheelPrize {
public:
    enum class Type : int32_t { NONE = 0, CURRENCY = 1, BALL = 2, PLATE = 3 };

    static constexpr const char* kTimeKey = "wheel.time";
    static constexpr const char* kPrizeKey = "wheel.prize";  // won segment + 1; 0: none pending
    static constexpr int32_t kCooldown = 3600;
    static constexpr int32_t kSegments = 8;
    static constexpr float kSegmentDegrees = 45;
    static constexpr float kTurns = 3600;  // ten full turns
    static constexpr float kJitter = 10;   // stays inside the 45-degree segment

    // The disc's rotation that puts segment `index` under the pointer.
    static float FinalAngle(int32_t index, float jitter);
    // A uniform segment 0..7 and a jitter in [-10, 10].
    static int32_t DrawIndex();
    static float DrawJitter();

    // What a segment of `type` pays now: a skin prize without a locked skin that gems could
    // unlock becomes gems.
    static Type Available(Type type, ControllerStore* store);

    // The stored stamp; never more than an hour ahead (a clock moved back waits at most that).
    static int32_t GetTime();
    static int32_t TimeLeft();  // GetTime() - now
    static bool Free();         // TimeLeft() <= 0
    // Stores now + one hour and the won segment as pending, one save.
    static void Stamp(int32_t index);
    // The segment won and not yet handed out, or -1.
    static int32_t Pending();
    // Clears the pending prize; the caller's next save (the credit or the unlock) carries it.
    static void ClearPending();
};
