/*
 * Turns a JSON song catalogue into rows, renders a row to mono samples, encodes samples as Ogg
 * Vorbis and writes bytes to disk. Rendering derives a musical style from the row, adds drums,
 * chords, bass and arpeggio into separate buffers, then mixes them down. Random choices and noise
 * come from a generator seeded by the row's id and name, so the same row gives the same samples.
 * Positions are computed from the song's start and tempo, which keeps the music aligned with
 * BeatSample.
 */
#include "tools/SongSynth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tools {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Small deterministic generator so every build renders the same audio.
struct Rng {
    uint64_t s;
    // The added constant keeps seed 0 away from the all-zero state, which shifts and XORs could
    // never leave.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 16);
    }
    // Gives 0 to n - 1; n must be positive.
    int Range(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // Maps 0 to -1 and 65535 to +1, both ends included.
    float Noise() { return static_cast<float>(Next() & 0xFFFF) / 32767.5f - 1.0f; }
};

// Hashes the id and the name's bytes by XOR and multiply. Tempo and length take no part, so
// correcting them leaves the seed alone. The unsigned cast gives non-ASCII names the same hash
// whether char is signed or not.
uint64_t SeedOf(const SongRow& row) {
    uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(row.id);
    for (char c : row.name) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Equal temperament: note 69 is 440 Hz, and 57, an octave lower, is 220 Hz.
double MidiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Smooths the jump of a sawtooth to reduce aliasing. t is the phase in 0..1 and dt its step per
// sample. The result falls to -1 just after the wrap and rises to +1 just before it; subtracted
// from the raw wave's -1 and +1, it makes both sides meet at 0.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Coefficient a for the one-pole filter y += a * (x - y); it approaches 1 as the cutoff rises.
float LowpassCoefficient(double hz) {
    return static_cast<float>(1.0 - std::exp(-2.0 * kPi * hz / kSampleRate));
}

// The musical choices that stay fixed for a whole song.
struct Style {
    int root;  // midi note of the key's tonic (bass register)
    bool minor;
    std::vector<int> degrees;  // chord progression, scale degrees 0..6
    int chordBars;
    int arpPattern;
    int bassPattern;
    bool arpSixteenths;
    float arpSquare;  // square share of the arpeggio's tone
};

// The order of the draws is part of the result: adding or moving one changes the later choices of
// every song.
Style MakeStyle(const SongRow& row) {
    Rng rng(SeedOf(row));
    static const std::vector<std::vector<int>> kMajor = {
        {0, 4, 5, 3}, {0, 5, 3, 4}, {5, 3, 0, 4}, {0, 3, 5, 4}, {0, 2, 3, 4}, {3, 4, 2, 5}, {0, 3, 0, 4}};
    static const std::vector<std::vector<int>> kMinor = {
        {0, 5, 2, 6}, {0, 3, 5, 4}, {0, 6, 5, 6}, {0, 5, 3, 4}};
    Style s;
    s.root = 40 + rng.Range(9);  // E2..C3
    // Three songs in ten, on average, are minor.
    s.minor = rng.Range(10) < 3;
    const auto& list = s.minor ? kMinor : kMajor;
    s.degrees = list[rng.Range(static_cast<int>(list.size()))];
    // Fast songs hold a chord for two bars: at 125 BPM one bar lasts just 1.92 s.
    s.chordBars = row.bpm >= 125 ? 2 : 1;
    s.arpPattern = rng.Range(4);
    s.bassPattern = rng.Range(3);
    // Sixteenths are kept to slower songs; at 115 BPM they are already 0.13 s apart.
    s.arpSixteenths = row.bpm <= 115;
    s.arpSquare = 0.2f + 0.15f * rng.Range(3);
    return s;
}

// Notes of the chord on scale degree d, as midi offsets from the tonic (triad plus seventh).
std::vector<int> ChordNotes(const Style& s, int d) {
    static const int kMaj[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int kMin[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = s.minor ? kMin : kMaj;
    std::vector<int> out;
    for (int k : {0, 2, 4, 6}) {
        // Steps past the seventh degree wrap into the next octave. In major, d = 5 uses steps 5,
        // 7, 9 and 11, giving 9, 12, 16 and 19.
        int i = d + k;
        out.push_back(scale[i % 7] + 12 * (i / 7));
    }
    return out;
}

// Renders one song. Instruments add into their own buffers so that Echo can act on the arpeggio
// alone and the kick can duck everything but the drums. Meant for a single Render call, since the
// buffers are never cleared.
class Renderer {
public:
    explicit Renderer(const SongRow& row)
        : row_(row),
          style_(MakeStyle(row)),
          rng_(SeedOf(row) ^ 0xA5A5),
          n_(SongSamples(row)),
          beat_(60.0 / row.bpm),
          drums_(n_, 0.0f),
          music_(n_, 0.0f),
          arp_(n_, 0.0f),
          duck_(n_, 1.0f) {}

    std::vector<float> Render() {
        // Counts beats to the end of the audio, with one more for beat 0. With 10 s of audio, a
        // start of 1 s and 120 BPM that is 18 + 1 = 19 beats, and 19 / 4 + 1 = 5 bars. Notes
        // beyond the end are cut by the instruments.
        const int64_t beats = static_cast<int64_t>((n_ / double(kSampleRate) - row_.start) / beat_) + 1;
        const int64_t bars = beats / 4 + 1;
        Intro();
        for (int64_t b = 0; b < beats; ++b) Kick(BeatSample(row_, b));
        for (int64_t bar = 0; bar < bars; ++bar) Bar(bar);
        // Needs the finished arpeggio, so it follows the last bar; Mix then reads all four
        // buffers.
        Echo();
        return Mix();
    }

private:
    // Converts beats from the first beat into a sample index. Each position is rounded from
    // scratch, so errors do not pile up over the song.
    int64_t At(double beats) const {
        return static_cast<int64_t>(std::llround((row_.start + beats * beat_) * kSampleRate));
    }

    int Section(int64_t bar) const {
        int c = static_cast<int>(bar % 20);
        if (c < 4) return 0;   // groove: kick, bass, pad
        if (c < 12) return 1;  // full: hats and arpeggio join
        if (c < 16) return 2;  // drive: claps, busier hats
        return 3;              // breather: pad and a soft arpeggio over the kick
    }

    // With two bars per chord, bars 0 and 1 use the first degree and bars 2 and 3 the second; the
    // progression then repeats.
    std::vector<int> ChordAt(int64_t bar) const {
        size_t i = static_cast<size_t>(bar / style_.chordBars) % style_.degrees.size();
        return ChordNotes(style_, style_.degrees[i]);
    }

    // The kick starts at full level on its first sample so the beat is exact to the sample.
    void Kick(int64_t s0) {
        if (s0 < 0 || s0 >= n_) return;
        const int len = static_cast<int>(0.32 * kSampleRate);
        double phase = kPi / 2;
        for (int i = 0; i < len && s0 + i < n_; ++i) {
            double t = double(i) / kSampleRate;
            double f = 48.0 + 120.0 * std::exp(-t * 28.0);
            // The pitch falls from 168 Hz towards 48 Hz, so the phase is summed sample by sample;
            // multiplying the current pitch by time would bend the sweep.
            phase += 2 * kPi * f / kSampleRate;
            double env = std::exp(-t * 8.5);
            double click = t < 0.004 ? (1.0 - t / 0.004) * 0.35 * rng_.Noise() : 0.0;
            drums_[s0 + i] += static_cast<float>(0.95 * env * std::sin(phase) + click);
            // Pulls the other instruments down to 0.45 at the hit and lets them recover. The
            // minimum matters when kicks overlap: above 187 BPM a beat is shorter than the 0.32 s
            // tail.
            duck_[s0 + i] = std::min(duck_[s0 + i], static_cast<float>(1.0 - 0.55 * std::exp(-t * 9.0)));
        }
    }

    void Hat(int64_t s0, float level) {
        const int len = static_cast<int>(0.06 * kSampleRate);
        float lp = 0;
        const float a = LowpassCoefficient(7000);
        for (int i = 0; i < len && s0 + i < n_; ++i) {
            float x = rng_.Noise();
            lp += a * (x - lp);
            float env = std::exp(-float(i) / kSampleRate * 70.0f);
            // Noise minus its low-passed copy leaves the bright part above about 7 kHz.
            drums_[s0 + i] += level * env * (x - lp);
        }
    }

    void Clap(int64_t s0) {
        const int len = static_cast<int>(0.18 * kSampleRate);
        float lp = 0, lp2 = 0;
        const float a = LowpassCoefficient(2500), b = LowpassCoefficient(900);
        for (int i = 0; i < len && s0 + i < n_; ++i) {
            float t = float(i) / kSampleRate;
            float x = rng_.Noise();
            lp += a * (x - lp);
            lp2 += b * (lp - lp2);
            // three quick bursts make it read as hands rather than a snare
            float burst =
                t < 0.03f ? std::exp(-std::fmod(t, 0.01f) * 300.0f) : std::exp(-(t - 0.03f) * 22.0f);
            // The difference of the two filters keeps a band of roughly 900 to 2500 Hz.
            drums_[s0 + i] += 0.28f * burst * (lp - lp2);
        }
    }

    // Adds two slightly detuned sawtooths to dst. len is the held part in samples, with the
    // release following it; attack and release are in seconds, and attack must be above zero
    // because the envelope divides by it.
    void Saw(std::vector<float>& dst, int64_t s0, int64_t len, double hz, float level, float attack,
             float release, float cutoff, double detune) {
        // The second oscillator starts at another phase so the pair do not begin in step.
        float ph1 = 0, ph2 = 0.37f, lp1 = 0, lp2 = 0;
        const float dt1 = static_cast<float>(hz / kSampleRate),
                    dt2 = static_cast<float>(hz * detune / kSampleRate);
        const float a = LowpassCoefficient(cutoff);
        const int64_t total = len + static_cast<int64_t>(release * kSampleRate);
        for (int64_t i = 0; i < total && s0 + i < n_; ++i) {
            if (s0 + i < 0) continue;
            float t = float(i) / kSampleRate;
            float env = std::min(1.0f, t / attack);
            // The release fades to about 4% of its level by the last sample, so the cut-off there
            // is hardly heard.
            if (i >= len) env *= std::exp(-(t - float(len) / kSampleRate) / (release * 0.3f));
            float v = (2 * ph1 - 1 - PolyBlep(ph1, dt1)) + (2 * ph2 - 1 - PolyBlep(ph2, dt2));
            ph1 += dt1;
            if (ph1 >= 1) ph1 -= 1;
            ph2 += dt2;
            if (ph2 >= 1) ph2 -= 1;
            // Two one-pole filters in series cut the highs more steeply than one.
            lp1 += a * (v - lp1);
            lp2 += a * (lp1 - lp2);
            dst[s0 + i] += level * env * lp2;
        }
    }

    void Pad(int64_t s0, int64_t len, const std::vector<int>& chord, float level, float attack) {
        for (size_t k = 0; k < chord.size(); ++k) {
            double hz = MidiHz(style_.root + 24 + chord[k]);
            // The fourth note, the seventh of the chord, is softer so it colours the triad without
            // dominating.
            Saw(music_, s0, len, hz, level * (k == 3 ? 0.6f : 1.0f), attack, 0.35f, 1500, 1.006);
        }
    }

    void Bass(int64_t s0, int64_t len, int note) {
        Saw(music_, s0, len, MidiHz(style_.root + note), 0.22f, 0.005f, 0.05f, 420, 1.003);
    }

    void Pluck(int64_t s0, int note, float level) {
        const double hz = MidiHz(style_.root + 36 + note);
        const int len = static_cast<int>(0.3 * kSampleRate);
        double ph = 0;
        float lp = 0;
        const float a = LowpassCoefficient(3200);
        for (int i = 0; i < len && s0 + i < n_; ++i) {
            float t = float(i) / kSampleRate;
            ph += hz / kSampleRate;
            // Keeps the phase in 0..1, which the wave shapes below rely on: the triangle is 1 at
            // phase 0, 0 at 0.25 and -1 at 0.5.
            ph -= std::floor(ph);
            float tri = 4.0f * std::fabs(float(ph) - 0.5f) - 1.0f;
            float sq = ph < 0.5 ? 0.6f : -0.6f;
            float v = (1 - style_.arpSquare) * tri + style_.arpSquare * sq;
            lp += a * (v - lp);
            float env = std::min(1.0f, t / 0.003f) * std::exp(-t * 11.0f);
            arp_[s0 + i] += level * env * lp;
        }
    }

    void Intro() {
        // A short swell of the first chord leading into the first beat.
        const int64_t s1 = BeatSample(row_, 0);
        // Without a lead-in there is nothing to play, and a start of 0 would also give Pad a zero
        // attack.
        if (s1 <= 0) return;
        // The attack lasts as long as the lead-in, so the swell peaks on the first beat.
        Pad(0, s1, ChordAt(0), 0.035f, static_cast<float>(row_.start));
    }

    void Bar(int64_t bar) {
        const int sec = Section(bar);
        const double b0 = bar * 4.0;
        const auto chord = ChordAt(bar);
        const bool chordStart = bar % style_.chordBars == 0;
        // A chord held for two bars is played once, over its full length, not struck again in the
        // second bar.
        if (chordStart) {
            int64_t s0 = At(b0);
            int64_t len = At(b0 + 4.0 * style_.chordBars) - s0;
            Pad(s0, len, chord, sec == 3 ? 0.05f : 0.04f, 0.12f);
        }
        if (sec != 3) {
            // Roots a fifth or more above the tonic drop an octave, so 9 becomes -3 and the bass
            // line stays within -5..5.
            const int root = chord[0] - (chord[0] >= 7 ? 12 : 0);
            for (int k = 0; k < 8; ++k) {
                double b = b0 + k * 0.5;
                int note = root;
                bool play = false;
                switch (style_.bassPattern) {
                    case 0:
                        play = k % 2 == 1;
                        break;  // off-beat eighths
                    case 1:
                        play = true;
                        note = root + (k % 4 == 3 ? 12 : 0);
                        break;
                    default:
                        play = k != 1 && k != 5;
                        note = root + (k == 6 ? 7 : (k == 3 ? 12 : 0));
                        break;
                }
                // Each note holds 0.42 of a beat within its half-beat slot, leaving a short gap
                // before the next.
                if (play) Bass(At(b), At(b + 0.42) - At(b), note);
            }
        }
        if (sec == 1 || sec == 2) {
            for (int k = 0; k < 4; ++k) Hat(At(b0 + k + 0.5), 0.22f);
            if (sec == 2)
                for (int k = 0; k < 4; ++k) {
                    Hat(At(b0 + k + 0.25), 0.07f);
                    Hat(At(b0 + k + 0.75), 0.07f);
                }
        }
        if (sec == 2) {
            // Beats count from 0, so the claps fall on the second and fourth beat of the bar.
            Clap(At(b0 + 1));
            Clap(At(b0 + 3));
        }
        if (sec >= 1) {
            static const int kPatterns[4][8] = {{0, 1, 2, 4, 2, 1, 0, 1},
                                                {0, 2, 1, 3, 2, 4, 3, 5},
                                                {4, 2, 1, 0, 1, 2, 4, 5},
                                                {0, 1, 2, 3, 4, 3, 2, 1}};
            const int steps = style_.arpSixteenths ? 16 : 8;
            const double step = 4.0 / steps;
            // Moves on to the next pattern with every 20-bar cycle.
            const int pat = (style_.arpPattern + static_cast<int>(bar / 20)) % 4;
            for (int k = 0; k < steps; ++k) {
                int idx = kPatterns[pat][k % 8];
                // Entries 0 to 2 are the triad and 3 to 5 the same notes an octave up, so 4 is
                // chord[1] + 12. The seventh is left to the pad.
                int note = chord[idx % 3] + 12 * (idx / 3);
                float level = (sec == 3 ? 0.07f : 0.11f) * (k % 4 == 0 ? 1.0f : 0.8f);
                Pluck(At(b0 + k * step), note, level);
            }
        }
    }

    void Echo() {
        // Dotted-eighth feedback echo on the arpeggio only; it keeps the beat clear.
        const int64_t d = static_cast<int64_t>(0.75 * beat_ * kSampleRate);
        // Runs forward in place, so arp_[i - d] already holds its own echoes and the repeats fade
        // as 0.32, 0.10, 0.03.
        for (int64_t i = d; i < n_; ++i) arp_[i] += 0.32f * arp_[i - d];
    }

    std::vector<float> Mix() {
        std::vector<float> out(n_);
        const int64_t fade = static_cast<int64_t>(3.5 * kSampleRate);
        float peak = 0;
        for (int64_t i = 0; i < n_; ++i) {
            float v = drums_[i] + duck_[i] * (music_[i] + arp_[i]);
            // Fades out linearly over the last 3.5 s.
            if (i > n_ - fade) v *= float(n_ - i) / fade;
            // Bends loud passages smoothly towards 1 instead of clipping them.
            v = std::tanh(v * 1.1f);
            out[i] = v;
            peak = std::max(peak, std::fabs(v));
        }
        // Only ever turns the song down; a quieter one keeps its level.
        if (peak > 0.92f)
            for (auto& v : out) v *= 0.92f / peak;
        return out;
    }

    // A reference: the row must outlive the renderer.
    const SongRow& row_;
    Style style_;
    Rng rng_;
    int64_t n_;
    double beat_;
    std::vector<float> drums_, music_, arp_, duck_;
};

}  // namespace

// Stops at the first bad row and returns false with a message in error; rows then still holds the
// rows accepted before it.
bool ParseSongCatalogue(const std::string& text, std::vector<SongRow>& rows, std::string& error) {
    rows.clear();
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("data") || !doc["data"].is_array()) {
        error = "the catalogue is not an object with a \"data\" array";
        return false;
    }
    for (const auto& r : doc["data"]) {
        SongRow row;
        // at() throws on a missing key and get() on a wrong type, so one handler covers both.
        // Every earlier row was stored, which makes rows.size() the zero-based index of the
        // failing one.
        try {
            row.id = r.at("ID").get<int>();
            row.name = r.at("Name").get<std::string>();
            row.path = r.at("Path").get<std::string>();
            row.bpm = r.at("BMP").get<int>();
            row.start = r.at("Starttime").get<double>();
            row.duration = r.at("Duration").get<int>();
        } catch (const std::exception& e) {
            error = std::string("row ") + std::to_string(rows.size()) + ": " + e.what();
            return false;
        }
        // The file name becomes a path under the output folders: keep it a plain name.
        if (row.path.empty() || row.path.find('/') != std::string::npos ||
            row.path.find('\\') != std::string::npos || row.path == "." || row.path == "..") {
            error = "[" + row.name + "] has an unusable Path \"" + row.path + "\"";
            return false;
        }
        // The limits keep the tempo clear of zero, which it divides by, and bound the size of the
        // sample buffers.
        if (row.bpm < 30 || row.bpm > 300 || row.start < 0 || row.start > 30 || row.duration <= 0 ||
            row.duration > 600) {
            error = "[" + row.name + "] has a tempo, start or duration out of range";
            return false;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// Beat 0 is the start time itself. With a start of 1 s at 120 BPM, beat 3 falls at 2.5 s.
int64_t BeatSample(const SongRow& row, int64_t n) {
    return static_cast<int64_t>(std::llround((row.start + double(n) * 60.0 / row.bpm) * kSampleRate));
}

int64_t SongSamples(const SongRow& row) {
    return static_cast<int64_t>(std::llround((row.start + row.duration + kTailSeconds) * kSampleRate));
}

std::vector<float> RenderSong(const SongRow& row) {
    return Renderer(row).Render();
}

// Encodes mono samples at a variable bitrate. out is replaced, and stays empty if the encoder
// refuses the settings.
bool EncodeOgg(const std::vector<float>& samples, float quality, const std::string& title,
               std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, quality) != 0) {
        vorbis_info_clear(&vi);
        error = "the encoder refused its settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "tappori songsynth");
    if (!title.empty()) vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x7a90);

    auto writePage = [&out](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
    // The three header packets go first, in this order, and the flush below ends their page so
    // that audio begins on a new one.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);

    // Moves every block the encoder has ready through analysis and bitrate control into packets,
    // then writes the pages that are full. A partly filled page waits for more data or the final
    // flush.
    auto drain = [&]() {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) writePage(og);
            }
        }
    };
    const size_t chunk = 4096;
    for (size_t pos = 0; pos < samples.size(); pos += chunk) {
        size_t n = std::min(chunk, samples.size() - pos);
        // The library owns this buffer; it must be filled before vorbis_analysis_wrote reports the
        // count.
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        std::copy(samples.begin() + static_cast<std::ptrdiff_t>(pos),
                  samples.begin() + static_cast<std::ptrdiff_t>(pos + n), buf[0]);
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // A count of zero marks the end of the stream, letting the encoder release its last blocks.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);

    // Released in reverse order of setup, as the block and the analysis state depend on vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

// Writes beside the target and then renames, so a reader sees the old file or the new one but not
// a half-written mix.
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The result is not checked here: if the folder is missing, opening the file below fails.
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp";
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

}  // namespace tools
