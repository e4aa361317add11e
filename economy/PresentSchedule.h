#pragma once
// The timed present's waits: a growing schedule (5, 15, 30, 60, 15, 45, 60 minutes, then from
// 15 again) kept as three stored numbers, the start of the current wait, its length and the
// schedule position of the next one. Claiming restarts the wait and credits the gift in one
// save, so a kill at any moment neither repeats the gift nor loses it.
#include <cstdint>

class Counter;

class PresentSchedule {
public:
    static constexpr const char* kTimeCurrentKey = "present.time.current";
    static constexpr const char* kTimeElapsedKey = "present.time.elapsed";
    static constexpr const char* kIndexKey = "present.index";
    static constexpr int32_t kReward = 50;
    static constexpr int32_t kLongestWait = 60 * 60;

    struct Step {
        int32_t minutes = 0;
        int32_t next = 0;
    };
    // The schedule table; an index outside 0..6 waits 0 minutes and stays where it is.
    static Step Schedule(int32_t index);

    // When the present is ready (start + length); 0 when no wait was ever started.
    static int32_t GetTime();
    // Starts the next wait now and moves the schedule on; the caller saves. A stored index
    // outside 0..6 resumes the cycle at 1 (the Part's zero wait would be an endless gift).
    static void ChangeTime();
    // Started and over (the moment itself still counts as waiting).
    static bool Ready();
    // Restarts the wait and credits the gift, one save; false (nothing changed) when not ready.
    static bool Claim(Counter* counter);
    // The video bonus: credits and saves.
    static void CreditBonus(Counter* counter);
};
