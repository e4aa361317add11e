/*
 * Draws the wheel's segment, works out where the disc stops and keeps the cooldown and the unpaid
 * prize in storage. Stamp saves both together; Pending reports the prize until ClearPending resets
 * it, which needs a later save by the caller.
 */
#include "economy/WheelPrize.h"

#include "economy/ControllerStore.h"
#include "economy/RewardStamps.h"
#include "engine/Types.h"
#include "framework/Math.h"
#include "framework/Storage.h"
#include "framework/Times.h"

float WheelPrize::FinalAngle(int32_t index, float jitter) {
    // Segment 3 with jitter 5 gives 5 - 3600 - 135 = -3730 degrees.
    return jitter - kTurns - kSegmentDegrees * static_cast<float>(index);
}

int32_t WheelPrize::DrawIndex() {
    return Math::Random(0, kSegments - 1);
}

float WheelPrize::DrawJitter() {
    return Math::Random(-kJitter, kJitter);
}

WheelPrize::Type WheelPrize::Available(Type type, ControllerStore* store) {
    // A missing store counts as having nothing left, so skin prizes turn into gems.
    auto left = [store](Item::Type t) { return store && store->GetCurrencyItemsCount(t, false) > 0; };
    if (type == Type::PLATE && !left(Item::Type::PLATE)) return Type::CURRENCY;
    if (type == Type::BALL && !left(Item::Type::BALL)) return Type::CURRENCY;
    return type;
}

int32_t WheelPrize::GetTime() {
    return RewardStamps::Stamp(kTimeKey, kCooldown);
}

int32_t WheelPrize::TimeLeft() {
    return static_cast<int32_t>(static_cast<int64_t>(GetTime()) - Times::Now());
}

bool WheelPrize::Free() {
    return TimeLeft() <= 0;
}

void WheelPrize::Stamp(int32_t index) {
    Storage::SetInt(kTimeKey, Times::Now() + kCooldown);
    Storage::SetInt(kPrizeKey, index + 1);
    Storage::Save();
}

int32_t WheelPrize::Pending() {
    // Segment 0 is stored as 1, so a stored 0 comes back as -1.
    const int32_t v = RewardStamps::Index(kPrizeKey, 0, kSegments, 0);
    return v - 1;
}

void WheelPrize::ClearPending() {
    Storage::SetInt(kPrizeKey, 0);
}
