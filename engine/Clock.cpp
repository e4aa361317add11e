#include "engine/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace engine {

float Clock::deltaTime = 0;
float Clock::unscaledDeltaTime = 0;
float Clock::fixedDeltaTime = 1.0f / 60.0f;
float Clock::timeScale = 1;
double Clock::time = 0;
double Clock::unscaledTime = 0;
int64_t Clock::frameCount = 0;

namespace {
std::function<double()> gWall;
double gWallOffset = 0;
double SourceSeconds();
}  // namespace

void Clock::Advance(float unscaledDt) {
    unscaledDeltaTime = unscaledDt;
    deltaTime = unscaledDt * timeScale;
    time += deltaTime;
    unscaledTime += unscaledDt;
    ++frameCount;
}

void Clock::Reset() {
    deltaTime = unscaledDeltaTime = 0;
    timeScale = 1;
    time = unscaledTime = 0;
    frameCount = 0;
}

double Clock::LocalWallSeconds() {
    return SourceSeconds() + gWallOffset;
}

void Clock::SetWallOffset(double seconds) {
    gWallOffset = seconds;
}

double Clock::WallOffset() {
    return gWallOffset;
}

namespace {
double SourceSeconds() {
    if (gWall) return gWall();
    using namespace std::chrono;
    auto now = system_clock::now();
    double utc = duration<double>(now.time_since_epoch()).count();
    std::time_t t = static_cast<std::time_t>(utc);
    std::tm local{};
    localtime_r(&t, &local);
    return utc + static_cast<double>(local.tm_gmtoff);
}
}  // namespace

void Clock::SetWallClock(std::function<double()> source) {
    gWall = std::move(source);
}

bool Clock::HasWallClock() {
    return static_cast<bool>(gWall);
}

void FramePacer::Start(double now, double period) {
    start_ = now;
    period_ = period > 0 ? period : 1.0 / 60.0;
    lead_ = period_ / 2;
    slot_ = 1;
    filled_ = next_ = 0;
}

int64_t FramePacer::SlotAfter(double t) const {
    const int64_t n = int64_t(std::floor((t - start_) / period_)) + 1;
    return std::max<int64_t>(n, 1);
}

void FramePacer::Presented(double presented, double work) {
    work_[next_] = std::max(0.0, work);
    next_ = (next_ + 1) % kHistory;
    filled_ = std::min(filled_ + 1, kHistory);
    UpdateLead();
    // The very next slot, even when a late present leaves less than a frame's work before it:
    // one short interval, and back on the schedule, where waiting for a later slot would make a
    // second long one.
    slot_ = std::max(slot_ + 1, SlotAfter(presented));
}

void FramePacer::Skipped(double now) {
    slot_ = std::max(slot_, SlotAfter(now + lead_));
}

void FramePacer::UpdateLead() {
    double longest = 0;
    for (int i = 0; i < filled_; ++i) longest = std::max(longest, work_[i]);
    // Not more than a period less a little: the frame after a slow one still starts after the
    // present before it.
    lead_ = std::clamp(longest + kMargin, kMargin, period_ - kMargin / 3);
}

void RestRate::Set(int fps, double afterSeconds) {
    fps_ = fps;
    after_ = std::max(0.0, afterSeconds);
}

int RestRate::RateAt(uint64_t events, double now, int target) {
    if (!seen_ || events != events_ || now < quietSince_) {
        seen_ = true;
        events_ = events;
        quietSince_ = now;
    }
    if (fps_ <= 0 || fps_ >= target || now - quietSince_ < after_) return target;
    return fps_;
}

}  // namespace engine
