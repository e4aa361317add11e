#pragma once
// Frame time for the game. The app loop advances it; tests step it by hand. The wall clock
// (local time, seconds since 1970) is replaceable so timers can be tested.
#include <cstdint>
#include <functional>

namespace engine {

class Clock {
public:
    static float deltaTime;          // scaled frame time, seconds
    static float unscaledDeltaTime;  // real frame time
    static float fixedDeltaTime;     // physics step, 1/60 s
    static float timeScale;
    static double time;          // scaled seconds since start
    static double unscaledTime;  // real seconds since start
    static int64_t frameCount;

    // Advances by one frame of `unscaledDt` seconds.
    static void Advance(float unscaledDt);
    static void Reset();

    // Local wall-clock time in seconds since 1970-01-01 00:00:00 local time.
    static double LocalWallSeconds();
    static void SetWallClock(std::function<double()> source);  // empty restores the real clock
    static bool HasWallClock();                                // a replacement is installed
    // A shift added to every wall-clock read, real or replaced (QA's "come back tomorrow").
    static void SetWallOffset(double seconds);
    static double WallOffset();
};

// Paces a window without vsync on a fixed schedule of slots, one per period from the start. A
// frame is worked out a lead ahead of its slot and presented at the slot, so the time between
// presents does not follow how long each frame took to make. The lead follows the longest recent
// frame (plus a margin); after a late frame the next present is the next slot of the same
// schedule, which is not shifted. Times are seconds on any steady clock.
class FramePacer {
public:
    static constexpr double kMargin = 0.003;  // of lead over the longest recent frame
    static constexpr int kHistory = 32;       // frames whose work sets the lead

    void Start(double now, double period);
    double Period() const { return period_; }
    double Slot() const { return SlotTime(slot_); }  // when the frame being made is to be shown
    double Lead() const { return lead_; }
    double WakeAt() const { return Slot() - lead_; }  // when to start making it
    // The frame was presented at `presented`; `work` is how long it took from WakeAt() until it
    // was ready. The next slot is the first one after the present.
    void Presented(double presented, double work);
    // Nothing was presented: the next frame aims at the first slot it can still be made for.
    void Skipped(double now);

private:
    double SlotTime(int64_t slot) const { return start_ + double(slot) * period_; }
    // The first slot after `t`.
    int64_t SlotAfter(double t) const;
    void UpdateLead();

    double start_ = 0, period_ = 1.0 / 60.0, lead_ = 0.5 / 60.0;
    int64_t slot_ = 1;
    double work_[kHistory] = {};
    int filled_ = 0, next_ = 0;
};

// A slower frame rate for a screen at rest: once nothing has come from the window (input or a
// window event) for a while, a screen whose only motion is decoration (the menu's background
// hop) runs at a lower rate; the first event brings the full rate back on that frame.
class RestRate {
public:
    // `fps` <= 0 turns it off. `afterSeconds` of quiet before the lower rate.
    void Set(int fps, double afterSeconds);
    // The rate to run the frame at: `events` counts the window's events so far, `now` is any
    // steady clock in seconds, `target` the full rate.
    int RateAt(uint64_t events, double now, int target);

private:
    int fps_ = 0;
    double after_ = 0;
    uint64_t events_ = 0;
    double quietSince_ = 0;
    bool seen_ = false;
};

}  // namespace engine
