#pragma once
// Tempo and first beat of a piece of music, for songs the player brings. Three steps, after
// Ellis, "Beat Tracking by Dynamic Programming" (2007):
//   1. an onset-strength envelope: log-magnitude mel spectrum, its rise from frame to frame;
//   2. the tempo: the envelope's autocorrelation weighted by a log-Gaussian prior around 120 BPM,
//      halves and doubles folded into 80-160 BPM, where one hop per beat is playable;
//   3. the beats: dynamic programming over the envelope, then one straight line through them,
//      since a level hops at one steady tempo. The first beat is the first grid point where the
//      music really starts.
// Samples are fed in chunks so a long track is analysed in bounded memory (the envelope only).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class BeatTracker {
public:
    struct Result {
        double bpm = 0;             // beats per minute, folded into [kMinBpm, kMaxBpm)
        double firstBeat = 0;       // seconds from the start of the audio
        double confidence = 0;      // 0..1: how well one steady beat grid explains the onsets
        std::vector<double> beats;  // the dynamic programming's beats, seconds (for the editor)
    };

    static constexpr double kMinBpm = 80;
    static constexpr double kMaxBpm = 160;
    static constexpr double kFallbackBpm = 120;  // when nothing in the audio has a beat
    // Below this the beat is not clear (speech, ambient): the player should tap the tempo.
    static constexpr double kLowConfidence = 0.35;

    explicit BeatTracker(int sampleRate);
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    // Mono samples in [-1, 1] at the rate given to the constructor.
    void Feed(const float* mono, size_t count);
    Result Finish();
    double SecondsFed() const;

    // The whole analysis of one buffer.
    static Result Analyse(const std::vector<float>& mono, int sampleRate);

    // Steps exposed for the tests: the envelope (one value per frame) and its frame rate.
    const std::vector<float>& Envelope() const { return envelope_; }
    double FrameRate() const;

private:
    void Frame();

    struct Fft;
    std::unique_ptr<Fft> fft_;
    int rate_ = 0;             // input rate
    int decimate_ = 1;         // input samples per analysis sample
    int window_ = 0;           // analysis samples per spectrum
    int hop_ = 0;              // analysis samples between spectra
    double accum_ = 0;         // the decimation's running sum
    int accumCount_ = 0;       // input samples in accum_
    std::vector<float> ring_;  // the last `window_` analysis samples
    size_t written_ = 0;       // analysis samples so far
    size_t nextFrame_ = 0;     // analysis sample at which the next spectrum is due
    std::vector<float> hann_, frame_, bandsPrev_, bands_;
    std::vector<int> bandLo_, bandHi_;  // bins of each mel band (triangle from lo through hi)
    std::vector<float> bandWeights_;    // per bin weights, flattened band by band
    std::vector<size_t> bandOffset_;
    bool havePrev_ = false;
    uint64_t inputSamples_ = 0;
    std::vector<float> envelope_;
};
