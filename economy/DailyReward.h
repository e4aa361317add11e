#pragma once
// The daily reward's streak: one new day per 24 hours, back to day 1 after more than 48 hours
// or after day 7. A day that was started is kept as pending until it is claimed, and the claim
// credits the gems and clears the pending mark in one save, so a kill between showing the board
// and tapping the day neither loses the day nor lets it be claimed twice.
#include <cstdint>

class Counter;

class DailyReward {
public:
    static constexpr const char* kTimeKey = "promotion.time";
    static constexpr const char* kIndexKey = "promotion.index";
    static constexpr const char* kPendingKey = "promotion.pending";  // 1: the day shown is unclaimed
    static constexpr int32_t kDays = 7;
    static constexpr int32_t kDay = 86400;

    // Gems of day 1..7; 0 for any other day.
    static int32_t Amount(int32_t day);
    // More than 24 hours since the last day start, or a started day still unclaimed.
    static bool Due();
    // The board's entry: starts a new day when more than 24 hours have passed (day 1 after more
    // than 48), saves, and returns the day to offer. Within the 24 hours it returns the stored
    // day (still claimable while pending).
    static int32_t Begin();
    // The stored day, 0 before the first one (a value outside 0..7 reads 0, logged).
    static int32_t GetIndex();
    static bool Pending();
    // When the next day begins (the last day start + 24 hours).
    static int32_t NextDay();
    // Credits the gems of `day` and clears the pending mark, one save. Returns the amount.
    static int32_t Claim(Counter* counter, int32_t day);
    // Clears the pending mark without a save (day 7's plate: the unlock's save carries it).
    static void ClearPending();
};
