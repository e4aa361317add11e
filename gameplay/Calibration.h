#pragma once
// Latency calibration: a steady click on the music clock, the player taps along, and the median
// of the tap offsets (after dropping the first few, while the player finds the beat) is the delay
// between what the game plays and what the player hears. The offset that results is the setting
// `audioOffsetMs`: the game treats "now" on the music clock as that much earlier, so a hop comes
// down as its beat is heard.
#include <cstdint>
#include <vector>

class Calibration {
public:
    static constexpr int kTaps = 16;        // taps asked for
    static constexpr int kWarmUp = 4;       // the first taps find the beat and are not counted
    static constexpr double kPeriod = 0.8;  // seconds between clicks: offsets up to +-400 ms read apart
    static constexpr int kMinOffsetMs = -300, kMaxOffsetMs = 300;
    static constexpr const char* kKey = "states.audio.offset";  // the stored setting, ms

    struct Result {
        int32_t offsetMs = 0;  // proposed `audioOffsetMs` (clamped to its range)
        double spreadMs = 0;   // median distance of the counted taps from it
        int used = 0;          // taps counted
    };

    // Clicks at `firstClick` + k * kPeriod on the music clock.
    void Start(double firstClick);
    // A tap heard at `musicTime`: its offset from the nearest click is kept.
    void Tap(double musicTime);
    int Taps() const { return static_cast<int>(offsets_.size()); }
    bool Done() const { return Taps() >= kTaps; }
    Result Compute() const;
    const std::vector<double>& Offsets() const { return offsets_; }

    // The stored offset in ms, clamped to its range (a stored value outside it is reset, with a
    // log line); 0 until set.
    static int32_t AudioOffsetMs();
    static void SetAudioOffsetMs(int32_t ms);  // clamps, stores and saves
    static double AudioOffsetSeconds() { return AudioOffsetMs() / 1000.0; }

private:
    double firstClick_ = 0;
    std::vector<double> offsets_;  // seconds, + : the tap came after the click
};
