// The music clock fed with buffers as an audio thread would note them: its reading against the
// position really heard, over a long stretch, across a seek and a stall of the audio thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/MusicClock.h"

namespace {

constexpr double kBuffer = 1024.0 / 44100;  // seconds of song per buffer

// A device that takes a buffer every kBuffer / rate seconds; the audio thread notes each one up
// to `jitter` seconds late. The frame loop reads the clock every 1/60 s, a little unevenly.
struct Feed {
    double rate, jitter, latency;
    double start = 12.0, t0 = 100.0;
    std::mt19937 random{7};

    double Heard(double t) const { return start + rate * (t - t0 - latency); }

    // Runs from `from` to `to` seconds of steady time; returns the worst |clock - heard| and
    // checks that the clock never steps back.
    double Run(engine::MusicClock& clock, double from, double to, bool& monotonic) {
        std::uniform_real_distribution<double> late(0, jitter), frame(0.0150, 0.0183);
        double worst = 0, last = -1e9;
        long k = static_cast<long>(std::ceil((from - t0) * rate / kBuffer));
        for (double t = from; t < to; t += frame(random)) {
            for (; t0 + k * kBuffer / rate <= t; ++k) {
                const double at = t0 + k * kBuffer / rate;
                clock.OnBuffer(std::min(t, at + late(random)), start + k * kBuffer, kBuffer);
            }
            const double v = clock.Read(t);
            monotonic = monotonic && v >= last;
            last = v;
            if (t > from + 1.5) worst = std::max(worst, std::fabs(v - std::max(start, Heard(t))));
        }
        return worst;
    }
};

}  // namespace

TEST(MusicClock, FollowsTheDeviceRateWithoutDriftOrSteppingBack) {
    struct Case {
        double rate, jitter, latency;
    };
    // A dummy driver runs a little fast; a real one close to 1, heard one buffer late.
    for (const Case& c : {Case{1.003, 0.002, 0}, Case{0.9995, 0.004, kBuffer}, Case{1.0, 0.0, 0}}) {
        engine::MusicClock clock;
        clock.SetLatency(c.latency);
        clock.Restart(12.0);
        Feed feed{c.rate, c.jitter, c.latency};
        bool monotonic = true;
        const double first = feed.Run(clock, 100.0, 160.0, monotonic);
        const double later = feed.Run(clock, 160.0, 700.0, monotonic);  // ten minutes on
        EXPECT_TRUE(monotonic) << c.rate;
        EXPECT_LT(first, 0.003) << "within a few ms of what is heard, rate " << c.rate;
        EXPECT_LT(later, 0.003) << "no drift over minutes, rate " << c.rate;
        EXPECT_NEAR(clock.Rate(), c.rate, 2e-3) << "the fit measures the device's rate";
    }
}

TEST(MusicClock, SeekHoldsUntilTheNewStretchIsMixedAndAStallStopsAtTheMixedEnd) {
    engine::MusicClock clock;
    clock.Restart(40.0);
    for (int k = 0; k < 50; ++k) clock.OnBuffer(10.0 + k * kBuffer, 40.0 + k * kBuffer, kBuffer);
    const double before = clock.Read(10.0 + 50 * kBuffer);
    EXPECT_NEAR(before, 40.0 + 50 * kBuffer, 1e-3);

    clock.Restart(5.0);  // back to an earlier part of the song
    EXPECT_DOUBLE_EQ(clock.Read(11.3), 5.0) << "the jump back is taken, then held until mixed";
    EXPECT_DOUBLE_EQ(clock.Read(11.31), 5.0);
    clock.OnBuffer(11.32, 5.0, kBuffer);
    EXPECT_NEAR(clock.Read(11.33), 5.01, 1e-6);

    // The audio thread stops noting buffers: the clock goes no further than what was mixed.
    EXPECT_DOUBLE_EQ(clock.Read(12.0), 5.0 + kBuffer);
}

TEST(MusicClock, NeverStepsBackWhenTheLineOrTheReaderWouldTakeItBack) {
    // Two inputs that would pull the reading back: a frame that reads an earlier steady time,
    // and a buffer noted late by a slow audio thread, which moves the fitted line back. A fresh
    // clock fed the same shows where the line alone would have gone.
    struct Case {
        const char* what;
        double firstRead, nextBufferAt, secondRead;
    };
    for (const Case& c :
         {Case{"reader goes back", 10.0 + 20 * kBuffer, 0, 10.0 + 19.5 * kBuffer},
          Case{"line goes back", 10.0 + 19.5 * kBuffer, 10.0 + 20 * kBuffer + 0.03, 10.0 + 19.5 * kBuffer}}) {
        auto feed = [&](engine::MusicClock& clock) {
            clock.Restart(40.0);
            for (int k = 0; k < 20; ++k) clock.OnBuffer(10.0 + k * kBuffer, 40.0 + k * kBuffer, kBuffer);
        };
        engine::MusicClock clock, lineOnly;
        feed(clock);
        feed(lineOnly);
        const double first = clock.Read(c.firstRead);
        if (c.nextBufferAt > 0) {
            clock.OnBuffer(c.nextBufferAt, 40.0 + 20 * kBuffer, kBuffer);
            lineOnly.OnBuffer(c.nextBufferAt, 40.0 + 20 * kBuffer, kBuffer);
        }
        ASSERT_LT(lineOnly.Read(c.secondRead), first) << c.what << ": the input really steps back";
        EXPECT_DOUBLE_EQ(clock.Read(c.secondRead), first) << c.what;
    }
}
