// A player's audio file as the importer reads it: decoded by libsndfile within the import's
// bounds (shorter here, so each input stays quick), its tags made safe to show, and every frame
// handed to the beat analysis.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gameplay/AudioDecoder.h"
#include "gameplay/BeatTracker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AudioDecoder::Limits limits;
    limits.maxSeconds = 20;
    limits.minSeconds = 0;
    AudioDecoder d;
    std::string error;
    if (!d.OpenMemory(data, size, limits, error)) return 0;
    const auto& info = d.GetInfo();
    (void)AudioDecoder::CleanText(info.title, 48);
    (void)AudioDecoder::CleanText(info.artist, 48);
    BeatTracker tracker(info.sampleRate);
    std::vector<float> frames(1024 * static_cast<size_t>(info.channels)), mono(1024);
    for (size_t n; (n = d.Read(frames.data(), 1024)) > 0;) {
        for (size_t k = 0; k < n; ++k) {
            float m = 0;
            for (int c = 0; c < info.channels; ++c) m += frames[k * info.channels + c];
            mono[k] = m / info.channels;
        }
        tracker.Feed(mono.data(), n);
    }
    const auto r = tracker.Finish();
    if (!(r.bpm >= BeatTracker::kMinBpm && r.bpm < BeatTracker::kMaxBpm) || !(r.firstBeat >= 0) ||
        !(r.confidence >= 0 && r.confidence <= 1))
        __builtin_trap();  // the analysis promises these whatever it is fed
    return 0;
}
