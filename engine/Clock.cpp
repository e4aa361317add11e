#include "engine/Clock.h"

#include <chrono>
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

}  // namespace engine
