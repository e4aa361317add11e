// Tempo and first beat on music whose answer is known: the synthesised catalogue songs as built,
// changed (stretched, shifted, noisy) and written again in every importable format; tracks
// without a beat must say so through a low confidence.
#include <gtest/gtest.h>

#include <random>

#include "gameplay/BeatTracker.h"
#include "tests/engine_io/TempDir.h"
#include "tests/gameplay_import/AudioFixtures.h"

using fixtures::KnownSong;
using fixtures::Pcm;

namespace {

// Gives BeatTracker mono samples whose tempo and first beat are known and checks the result
// against tolerances, or checks that confidence stays low when there is no beat. Catalogue songs
// are decoded through AudioDecoder, optionally changed or written to another format, and analysed;
// the expected values are changed by the same arithmetic as the samples. Click tracks cover tempos
// outside the catalogue, and generated noise, tones and speech-like sound cover the beatless case.
// The last test compares feeding in pieces with the one-call analysis.
constexpr double kBpmTolerance = 0.5;
// In seconds, and absolute: at 44100 Hz it allows 441 samples either way, however late the first
// beat falls.
constexpr double kStartTolerance = 0.010;

void ExpectFound(const BeatTracker::Result& r, double bpm, double start, const std::string& what) {
    EXPECT_NEAR(r.bpm, bpm, kBpmTolerance) << what;
    EXPECT_NEAR(r.firstBeat, start, kStartTolerance) << what;
    EXPECT_GE(r.confidence, 0.8) << what;
}

}  // namespace

TEST(BeatTracker, FindsTempoAndFirstBeatOfEveryCatalogueSong) {
    const auto songs = fixtures::CatalogueSongs();
    // Keeps an empty catalogue from passing the loop unnoticed. Other tests pick songs by row
    // position, so adding or reordering rows can change which songs they use.
    ASSERT_EQ(songs.size(), 10u);
    for (const KnownSong& s : songs) {
        std::string error;
        const Pcm pcm = fixtures::DecodeMono(s.path, &error);
        // A refused file comes back with no samples and a rate of 0, so stop before analysing it.
        ASSERT_FALSE(pcm.mono.empty()) << s.path << " " << error;
        ExpectFound(BeatTracker::Analyse(pcm.mono, pcm.rate), s.bpm, s.start, s.name);
    }
}

TEST(BeatTracker, StretchedShiftedAndNoisySongs) {
    const auto songs = fixtures::CatalogueSongs();
    // The slowest, a middle and the fastest song.
    for (size_t i : {2u, 1u, 9u}) {
        const KnownSong& s = songs[i];
        const Pcm pcm = fixtures::DecodeMono(s.path);
        ASSERT_FALSE(pcm.mono.empty()) << s.path;
        // Faster playback raises the tempo and brings the first beat forward: 120 BPM starting at
        // 0.5 s becomes 128.4 BPM at about 0.467 s for 1.07.
        for (double speed : {0.93, 1.07}) {
            ExpectFound(BeatTracker::Analyse(fixtures::Speed(pcm.mono, speed), pcm.rate), s.bpm * speed,
                        s.start / speed, s.name + " at speed " + std::to_string(speed));
        }
        // The silence moves the first beat but not the tempo. The answer must be the first audible
        // beat, not an earlier point on the same grid: at 120 BPM from 0.5 s that is 2.845 s,
        // although the grid reaches back to 0.345 s.
        const double silence = 2.345;
        std::vector<float> shifted(static_cast<size_t>(silence * pcm.rate), 0.0f);
        shifted.insert(shifted.end(), pcm.mono.begin(), pcm.mono.end());
        ExpectFound(BeatTracker::Analyse(shifted, pcm.rate), s.bpm, s.start + silence, s.name + " shifted");
        ExpectFound(BeatTracker::Analyse(fixtures::WithNoise(pcm.mono, 10), pcm.rate), s.bpm, s.start,
                    s.name + " at 10 dB SNR");
    }
}

TEST(BeatTracker, SameAnswerThroughEveryImportableFormat) {
    const KnownSong s = fixtures::CatalogueSongs()[5];
    Pcm pcm = fixtures::DecodeMono(s.path);
    ASSERT_FALSE(pcm.mono.empty());
    pcm.mono.resize(static_cast<size_t>(40 * pcm.rate));  // forty seconds are enough here
    // Resampling for a new playback rate keeps the duration, so the expected tempo and start stay
    // as they are. Opus needs this copy because it does not take 44100 Hz input.
    const auto at48k = fixtures::Resample(pcm.mono, pcm.rate, 48000);
    const auto at96k = fixtures::Resample(pcm.mono, pcm.rate, 96000);
    struct Case {
        const char* file;
        int format, rate, channels;
        const char* decoded;
    } cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, "WAV"},
        {"mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 1, "WAV"},
        {"hi.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2, "WAV"},
        {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, "FLAC"},
        {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, "OGG Vorbis"},
        {"a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, "OGG Opus"},
        {"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, "MP3"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The 44100 Hz cases use the decoded samples unchanged, which relies on the song itself
        // being at 44100 Hz; at another rate the tempo would shift.
        const auto& samples = c.rate == 48000 ? at48k : c.rate == 96000 ? at96k : pcm.mono;
        ASSERT_TRUE(fixtures::Write(dir / c.file, c.format, samples, c.rate, c.channels, "Tiny Comet"))
            << c.file << ": " << sf_strerror(nullptr);
        AudioDecoder d;
        std::string error;
        ASSERT_TRUE(d.Open(dir / c.file, AudioDecoder::Limits{}, error)) << c.file << ": " << error;
        EXPECT_EQ(d.GetInfo().format, c.decoded);
        EXPECT_EQ(d.GetInfo().title, "Tiny Comet") << c.file;
        d.Close();
        const Pcm back = fixtures::DecodeMono(dir / c.file, &error);
        EXPECT_EQ(error, "") << c.file;
        EXPECT_EQ(back.rate, c.rate);
        // Both channels hold the same samples, so averaging them back to mono leaves the signal
        // and its expected beat unchanged.
        ExpectFound(BeatTracker::Analyse(back.mono, back.rate), s.bpm, s.start, c.file);
    }
}

TEST(BeatTracker, FoldsTempoIntoThePlayableOctave) {
    // Clicks at tempos outside 80-160 BPM come back as their double or half, on a click.
    struct Case {
        double bpm, folded;
    } cases[] = {{60, 120}, {70, 140}, {170, 85}, {200, 100}, {150, 150}};
    for (const Case& c : cases) {
        const auto s = fixtures::Clicks(c.bpm, 0.5, 40, 22050);
        const auto r = BeatTracker::Analyse(s, 22050);
        EXPECT_NEAR(r.bpm, c.folded, kBpmTolerance) << c.bpm;
        // Folding must not move the start. 60 BPM doubled puts a grid point at 0.0 s, where there
        // is no click; 170 BPM halved could start on the second click, at about 0.853 s. Both must
        // report 0.5 s.
        EXPECT_NEAR(r.firstBeat, 0.5, kStartTolerance) << c.bpm;
        EXPECT_GE(r.confidence, 0.8) << c.bpm;
    }
}

TEST(BeatTracker, MusicWithoutABeatHasLowConfidence) {
    const int rate = 22050;
    const size_t n = static_cast<size_t>(60 * rate);
    // One seeded generator serves the noise and then the speech, so changing how many values the
    // noise draws also changes the speech.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> noise(n), drone(n), speech(n, 0.0f);
    for (auto& v : noise) v = 0.3f * u(rng);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // Two steady tones under a swell of one cycle in 10 s, or 6 per minute, far below any
        // playable tempo and without sharp onsets.
        drone[i] = static_cast<float>(0.2 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t)) *
                                      (0.6 + 0.4 * std::sin(2 * M_PI * 0.1 * t)));
    }
    // Syllables of voiced noise, 80-250 ms, with irregular pauses between words and sentences.
    std::uniform_real_distribution<double> d(0, 1);
    // Low-pass state kept across syllables: each sample moves it a fifth of the way towards new
    // noise.
    float lp = 0;
    for (size_t p = 0; p < n;) {
        const auto len = static_cast<size_t>((0.08 + 0.17 * d(rng)) * rate);
        const double f0 = 100 + 60 * d(rng);
        for (size_t i = 0; i < len && p + i < n; ++i) {
            lp += 0.2f * (u(rng) - lp);
            // The half-sine envelope starts and ends each syllable near zero, so its edges add no
            // clicks.
            speech[p + i] = static_cast<float>(0.4 * std::sin(M_PI * i / len) *
                                               (0.5 * std::sin(2 * M_PI * f0 * i / rate) + 0.5 * lp));
        }
        // Pauses last 50 to 400 ms, with 600 ms more about one time in ten. Even the shortest step
        // is 130 ms, so the loop always advances.
        p += len + static_cast<size_t>((0.05 + 0.35 * d(rng)) * rate) + (d(rng) < 0.1 ? rate * 6 / 10 : 0);
    }
    struct Case {
        const char* name;
        const std::vector<float>* samples;
    } cases[] = {{"noise", &noise}, {"drone", &drone}, {"speech", &speech}};
    for (const Case& c : cases) {
        const auto r = BeatTracker::Analyse(*c.samples, rate);
        // A tempo is still reported without a beat and must lie in the half-open range from
        // kMinBpm to kMaxBpm; only the confidence marks it as unreliable.
        EXPECT_LT(r.confidence, BeatTracker::kLowConfidence) << c.name;
        EXPECT_GE(r.bpm, BeatTracker::kMinBpm) << c.name;
        EXPECT_LT(r.bpm, BeatTracker::kMaxBpm) << c.name;
    }
    // Silence, and audio too short to hold a tempo: the fallback tempo, no confidence.
    for (size_t len : {n, static_cast<size_t>(rate)}) {
        const auto r = BeatTracker::Analyse(std::vector<float>(len, 0.0f), rate);
        EXPECT_EQ(r.confidence, 0);
        EXPECT_EQ(r.bpm, BeatTracker::kFallbackBpm);
    }
}

TEST(BeatTracker, ChunkedFeedingGivesTheSameAnswer) {
    const auto s = fixtures::Clicks(128, 0.73, 30, 44100);
    const auto whole = BeatTracker::Analyse(s, 44100);
    BeatTracker t(44100);
    std::mt19937 rng(9);
    for (size_t at = 0; at < s.size();) {
        // Pieces of 1 to 5000 samples, the last cut to what remains, so boundaries fall at
        // irregular places and the tracker has to carry its state across Feed calls.
        const size_t k = std::min<size_t>(s.size() - at, 1 + rng() % 5000);
        t.Feed(s.data() + at, k);
        at += k;
    }
    const auto chunked = t.Finish();
    EXPECT_DOUBLE_EQ(chunked.bpm, whole.bpm);
    EXPECT_DOUBLE_EQ(chunked.firstBeat, whole.firstBeat);
    EXPECT_NEAR(t.SecondsFed(), 30, 1e-9);
}
