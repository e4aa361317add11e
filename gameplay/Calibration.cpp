/*
 * Turns taps along a click into a proposed audio offset, and guards the stored one. Start fixes
 * the click grid and drops old samples, Tap adds one signed offset per tap, and Compute reads them
 * without storing its result, so a proposal takes effect through SetAudioOffsetMs.
 */
#include "gameplay/Calibration.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "framework/Storage.h"

namespace {
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
}  // namespace

void Calibration::Start(double firstClick) {
    firstClick_ = firstClick;
    offsets_.clear();
    offsets_.reserve(kTaps);
}

void Calibration::Tap(double musicTime) {
    if (Done() || !std::isfinite(musicTime)) return;
    const double beats = (musicTime - firstClick_) / kPeriod;
    // A tap 1.7 s after the first click is 2.125 periods; the nearest click is 2, so 0.125 * 0.8
    // keeps +0.1 s.
    offsets_.push_back((beats - std::round(beats)) * kPeriod);
}

Calibration::Result Calibration::Compute() const {
    Result r;
    // Also keeps begin() + kWarmUp inside the vector; `used` stays 0, which tells "no measurement"
    // from a measured 0 ms.
    if (Taps() <= kWarmUp) return r;
    std::vector<double> counted(offsets_.begin() + kWarmUp, offsets_.end());
    const double median = Median(counted);
    std::vector<double> distance;
    distance.reserve(counted.size());
    // Distances from the median, so one wild tap hardly moves the spread.
    for (double o : counted) distance.push_back(std::fabs(o - median));
    r.used = static_cast<int>(counted.size());
    r.offsetMs = std::clamp(static_cast<int32_t>(std::lround(median * 1000)), kMinOffsetMs, kMaxOffsetMs);
    r.spreadMs = Median(distance) * 1000;
    return r;
}

int32_t Calibration::AudioOffsetMs() {
    const int32_t stored = Storage::GetInt(kKey);
    if (stored < kMinOffsetMs || stored > kMaxOffsetMs) {
        engine::Log::Warning("CALIBRATION: stored audio offset " + std::to_string(stored) +
                             " ms is outside -300..300, using 0");
        Storage::SetInt(kKey, 0);
        Storage::Save();
        return 0;
    }
    return stored;
}

void Calibration::SetAudioOffsetMs(int32_t ms) {
    Storage::SetInt(kKey, std::clamp(ms, kMinOffsetMs, kMaxOffsetMs));
    Storage::Save();
}
