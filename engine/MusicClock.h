#pragma once
// The music's play position as a clock. The mixer hands the device one buffer at a time (~23 ms);
// each buffer is noted with the steady-clock time it was mixed and the song position of its first
// sample. Between buffers the clock runs on a straight line fitted through the last buffers, so it
// follows the device's real sample rate (no drift over minutes), smooths the audio thread's wake-up
// jitter and never steps back within one stretch of play. `latency` is how long a mixed buffer
// waits before it is heard.
namespace engine {

class MusicClock {
public:
    static constexpr int kWindow = 48;  // buffers in the fit (~1.1 s at 1024 samples)

    // The music (re)starts at song position `position`: a start, a seek or a resume. The clock
    // holds there until the first buffer of the new stretch.
    void Restart(double position);
    // A buffer of `length` seconds starting at song position `position` was mixed at `at`.
    void OnBuffer(double at, double position, double length);
    // The song position heard at steady time `now`.
    double Read(double now);

    void SetLatency(double seconds) { latency_ = seconds > 0 ? seconds : 0; }
    double Latency() const { return latency_; }
    int Buffers() const { return count_; }
    double Rate() const { return rate_; }  // song seconds per steady second, from the fit

private:
    struct Sample {
        double at, position;
    };
    void Fit();

    Sample ring_[kWindow]{};
    int count_ = 0, head_ = 0;  // head_: the next slot to write
    double start_ = 0;          // where this stretch began
    double mixedEnd_ = 0;       // end of the last buffer mixed
    double fitAt_ = 0, fitPosition_ = 0, rate_ = 1;
    double last_ = 0;  // the last value read (the clock never steps back)
    double latency_ = 0;
};

}  // namespace engine
