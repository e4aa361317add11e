#pragma once
// Reads the stored stamps and indices of the timed rewards with the checks a save from an older
// build, a hand-edited file or a clock moved backwards needs: a value held as text, outside its
// range or lying in the future is replaced (and logged once per key), so no wait counts down
// from a negative number or lasts longer than its own length.
#include <cstdint>
#include <string>

class RewardStamps {
public:
    // The stored stamp, 0 when absent. A text value reads as absent. A stamp more than
    // `maxAhead` seconds after now (the wall clock went back) is rewritten to now + maxAhead, so
    // the wait resumes as if no time had passed; the caller saves with its next write.
    static int32_t Stamp(const std::string& key, int32_t maxAhead);
    // The stored index when it lies in [min, max]; otherwise `fallback` (also written back).
    static int32_t Index(const std::string& key, int32_t min, int32_t max, int32_t fallback);
    // A stored amount of seconds clamped into [0, max].
    static int32_t Seconds(const std::string& key, int32_t max);

    // Forgets which keys were reported (tests).
    static void ResetLog();
};
