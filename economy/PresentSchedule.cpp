#include "economy/PresentSchedule.h"

#include "application/Counter.h"
#include "economy/RewardStamps.h"
#include "engine/Log.h"
#include "framework/Storage.h"
#include "framework/Times.h"
#include "platform/Tracker.h"

PresentSchedule::Step PresentSchedule::Schedule(int32_t index) {
    switch (index) {
        case 0:
            return {5, 1};
        case 1:
            return {15, 2};
        case 2:
            return {30, 3};
        case 3:
            return {60, 4};
        case 4:
            return {15, 5};
        case 5:
            return {45, 6};
        case 6:
            return {60, 1};
        default:
            return {0, index};
    }
}

int32_t PresentSchedule::GetTime() {
    // Asked every frame the present button shows: the keys are made once, as keys this long
    // would be a heap allocation per call.
    static const std::string currentKey = kTimeCurrentKey, elapsedKey = kTimeElapsedKey;
    // A wait cannot have begun in the future; if it seems to, the clock went back.
    const int32_t current = RewardStamps::Stamp(currentKey, 0);
    if (current == 0) return 0;
    return current + RewardStamps::Seconds(elapsedKey, kLongestWait);
}

void PresentSchedule::ChangeTime() {
    const int32_t i = RewardStamps::Index(kIndexKey, 0, 6, 1);
    const Step step = Schedule(i);
    Storage::SetInt(kTimeCurrentKey, Times::Now());
    Storage::SetInt(kTimeElapsedKey, step.minutes * 60);
    Storage::SetInt(kIndexKey, step.next);
}

bool PresentSchedule::Ready() {
    const int32_t t = GetTime();
    return t > 0 && t < Times::Now();
}

bool PresentSchedule::Claim(Counter* counter) {
    if (!Ready()) return false;
    ChangeTime();
    if (counter) {
        counter->OnCurrency(kReward);
        counter->Save();  // the new wait and the gems in one transaction
    } else {
        Storage::Save();
    }
    Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::hourly, kReward);
    return true;
}

void PresentSchedule::CreditBonus(Counter* counter) {
    if (!counter) return;
    counter->OnCurrency(kReward);
    counter->Save();
    Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::hourly, kReward);
}
