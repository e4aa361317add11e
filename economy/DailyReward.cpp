/*
 * Runs the reward streak from three stored numbers: the last day start, the day reached and a
 * pending mark. Begin starts a day and sets the mark; Claim pays only while the mark is set and
 * the day matches, then clears it, so a repeated claim returns 0.
 */
#include "economy/DailyReward.h"

#include "application/Counter.h"
#include "economy/RewardStamps.h"
#include "framework/Storage.h"
#include "framework/Times.h"
#include "platform/Tracker.h"

int32_t DailyReward::Amount(int32_t day) {
    static constexpr int32_t kAmounts[kDays] = {50, 100, 250, 500, 800, 1500, 5000};
    return day >= 1 && day <= kDays ? kAmounts[day - 1] : 0;
}

namespace {
int64_t SinceDayStart() {
    // A day start in the future means the clock went back: it is read as "now".
    return static_cast<int64_t>(Times::Now()) - RewardStamps::Stamp(DailyReward::kTimeKey, 0);
}
}  // namespace

bool DailyReward::Due() {
    // Exactly 24 hours is not yet enough, the same limit as in Begin.
    return SinceDayStart() > 24 * 3600 || (Pending() && GetIndex() >= 1);
}

int32_t DailyReward::GetIndex() {
    return RewardStamps::Index(kIndexKey, 0, kDays, 0);
}

bool DailyReward::Pending() {
    // Made once: asked at every stage start and end, and the key is past the short-string size.
    static const std::string key = kPendingKey;
    return Storage::GetInt(key) == 1;
}

int32_t DailyReward::NextDay() {
    return RewardStamps::Stamp(kTimeKey, 0) + kDay;
}

int32_t DailyReward::Begin() {
    const int64_t since = SinceDayStart();
    if (since <= 24 * 3600) return GetIndex();
    const bool broken = since > 48 * 3600;
    // After 30 hours day 3 becomes 4 and day 7 wraps from 8 to 1; after 50 hours any day becomes
    // 1.
    int32_t index = broken ? 1 : GetIndex() + 1;
    if (index > kDays) index = 1;
    // The next wait runs from this moment, not from the previous start plus 24 hours.
    Storage::SetInt(kTimeKey, Times::Now());
    Storage::SetInt(kIndexKey, index);
    Storage::SetInt(kPendingKey, 1);
    Storage::Save();
    return index;
}

int32_t DailyReward::Claim(Counter* counter, int32_t day) {
    const int32_t amount = Amount(day);
    if (!Pending() || day != GetIndex() || amount <= 0) return 0;
    // Cleared before the credit, so that one save carries both.
    ClearPending();
    if (counter) {
        counter->OnCurrency(amount);
        counter->Save();
    } else {
        Storage::Save();
    }
    Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::daily, amount);
    return amount;
}

void DailyReward::ClearPending() {
    Storage::SetInt(kPendingKey, 0);
}
