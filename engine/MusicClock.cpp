#include "engine/MusicClock.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kMinFit = 6;  // fewer buffers than this: run at rate 1 from the latest
constexpr double kMinRate = 0.9, kMaxRate = 1.1;
}  // namespace

void MusicClock::Restart(double position) {
    count_ = head_ = 0;
    start_ = mixedEnd_ = last_ = position;
    fitAt_ = 0;
    fitPosition_ = position;
    rate_ = 1;
}

void MusicClock::OnBuffer(double at, double position, double length) {
    ring_[head_] = {at, position};
    head_ = (head_ + 1) % kWindow;
    count_ = std::min(count_ + 1, kWindow);
    mixedEnd_ = position + length;
    Fit();
}

void MusicClock::Fit() {
    const Sample& latest = ring_[(head_ + kWindow - 1) % kWindow];
    fitAt_ = latest.at;
    fitPosition_ = latest.position;
    rate_ = 1;
    if (count_ < kMinFit) return;
    // Least squares through the window, relative to the latest buffer for precision.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < count_; ++i) {
        const Sample& s = ring_[(head_ + kWindow - 1 - i) % kWindow];
        const double x = s.at - latest.at, y = s.position - latest.position;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double n = count_;
    const double den = n * sxx - sx * sx;
    if (den <= 1e-12) return;
    const double rate = (n * sxy - sx * sy) / den;
    if (rate < kMinRate || rate > kMaxRate) return;  // nonsense (a stall): trust the latest buffer
    rate_ = rate;
    fitPosition_ = latest.position + (sy - rate * sx) / n;  // the line at x = 0
}

double MusicClock::Read(double now) {
    double value = start_;
    if (count_ > 0) value = fitPosition_ + rate_ * (now - latency_ - fitAt_);
    // Nothing is heard before the stretch starts or beyond what has been mixed.
    value = std::clamp(value, start_, std::max(start_, mixedEnd_));
    last_ = std::max(last_, value);
    return last_;
}

}  // namespace engine
