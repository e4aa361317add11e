/*
 * Answers timer questions by comparing the local wall clock with stamps in whole seconds. The
 * elapsed checks read their stamp from Storage, while the count-down parts take a target stamp
 * directly. Differences are worked out in 64 bits, and results are narrowed only at the end.
 */
#include "framework/Times.h"

#include "engine/Clock.h"
#include "framework/Storage.h"

namespace {
// Stamps are 32-bit, but a difference against an old stamp may not be.
int64_t SinceStamp(const std::string& index) {
    return static_cast<int64_t>(Times::Now()) - static_cast<int64_t>(Storage::GetInt(index));
}
int64_t Until(int32_t value) {
    return static_cast<int64_t>(value) - static_cast<int64_t>(Times::Now());
}
}  // namespace

int32_t Times::Now() {
    return static_cast<int32_t>(static_cast<int64_t>(engine::Clock::LocalWallSeconds()));
}

bool Times::SecondsElapsedSince(const std::string& index, int32_t count) {
    return SinceStamp(index) > count;
}
bool Times::MinutesElapsedSince(const std::string& index, int32_t count) {
    return SinceStamp(index) > int64_t{count} * 60;
}
bool Times::HoursElapsedSince(const std::string& index, int32_t count) {
    return SinceStamp(index) > int64_t{count} * 3600;
}
bool Times::DaysElapsedSince(const std::string& index, int32_t count) {
    return SinceStamp(index) > int64_t{count} * 86400;
}
bool Times::DaysWithinSince(const std::string& index, int32_t count) {
    // Strict like DaysElapsedSince, so at exactly `count` days both are false. A stamp in the
    // future gives a negative difference and counts as within for a count of 0 or more.
    return SinceStamp(index) < int64_t{count} * 86400;
}

int32_t Times::HoursLeft(int32_t value) {
    return static_cast<int32_t>(Until(value) / 3600);
}

int32_t Times::MinutesLeft(int32_t value) {
    const int64_t d = Until(value);
    // Drops whole hours, then counts minutes: 3725 seconds left leave 125, which gives 2.
    // SecondsLeft goes one step further and gives 5.
    return static_cast<int32_t>((d - (d / 3600) * 3600) / 60);
}

int32_t Times::SecondsLeft(int32_t value) {
    const int64_t d = Until(value);
    const int64_t r = d - (d / 3600) * 3600;
    return static_cast<int32_t>(r - (r / 60) * 60);
}

std::string Times::Decorate(int32_t value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}
