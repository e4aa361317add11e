// sfxsynth: renders the game's sound effects as 16-bit mono WAV files, one per effect, from small
// recipes of tones, sweeps and noise. Deterministic, so every build ships the same sounds.
//   sfxsynth <Sounds dir> <stamp file>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tools/SongSynth.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = tools::kSampleRate;

struct Noise {
    uint32_t s = 0x2545F491u;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s & 0xFFFF) / 32767.5f - 1.0f;
    }
};

using Samples = std::vector<float>;

Samples Silence(double seconds) {
    return Samples(static_cast<size_t>(seconds * kRate), 0.0f);
}

// A decaying sine with a short attack; `glide` bends the pitch from f to f * glide.
void AddTone(Samples& out, double at, double f, double seconds, float gain, double decay, double glide = 1) {
    const size_t first = static_cast<size_t>(at * kRate);
    const size_t n = static_cast<size_t>(seconds * kRate);
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double freq = f * std::pow(glide, t / seconds);
        phase += 2 * kPi * freq / kRate;
        const double attack = std::min(1.0, t / 0.003);
        const double release = std::min(1.0, (seconds - t) / 0.01);  // no click at the end
        const double env = attack * release * std::exp(-t / decay);
        // A touch of the octave makes it read as a bell rather than a test tone.
        out[first + i] += static_cast<float>(gain * env * (std::sin(phase) + 0.25 * std::sin(2 * phase)));
    }
}

void AddNoise(Samples& out, double at, double seconds, float gain, double decay, float smooth) {
    Noise rng;
    const size_t first = static_cast<size_t>(at * kRate);
    const size_t n = static_cast<size_t>(seconds * kRate);
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    float low = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        low += smooth * (rng.Next() - low);  // one-pole low-pass: smaller is darker
        const double release = std::min(1.0, (seconds - t) / 0.01);
        out[first + i] += static_cast<float>(gain * release * std::exp(-t / decay) * low);
    }
}

double Note(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void Normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (float& v : s) v *= peak / m;
}

std::vector<uint8_t> Wav(const Samples& s) {
    std::vector<uint8_t> out;
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&out](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    tag("RIFF");
    u32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(bytes);
    for (float v : s)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
    return out;
}

struct Effect {
    std::string name;
    std::function<Samples()> render;
    float peak;  // loudness of the file; the game's volumes shape the mix from there
};

std::vector<Effect> Effects() {
    std::vector<Effect> list;
    // The landing: a short, soft wooden knock that sits under the song's kick.
    list.push_back({"tick",
                    [] {
                        Samples s = Silence(0.06);
                        AddTone(s, 0, 1760, 0.05, 0.6f, 0.012, 0.7);
                        AddNoise(s, 0, 0.02, 0.4f, 0.004, 0.5f);
                        return s;
                    },
                    0.5f});
    // A gem: two quick bright bells a fifth apart.
    list.push_back({"gem",
                    [] {
                        Samples s = Silence(0.3);
                        AddTone(s, 0, Note(88), 0.2, 0.7f, 0.08);
                        AddTone(s, 0.05, Note(95), 0.25, 0.6f, 0.1);
                        return s;
                    },
                    0.7f});
    // Points: one bell per step of a major scale, so a combo climbs.
    const int scale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int k = 0; k < 8; ++k) {
        const int midi = 76 + scale[k];
        list.push_back({"point" + std::to_string(k + 1),
                        [midi] {
                            Samples s = Silence(0.25);
                            AddTone(s, 0, Note(midi), 0.22, 0.8f, 0.07);
                            AddTone(s, 0, Note(midi + 12), 0.12, 0.25f, 0.03);
                            return s;
                        },
                        0.65f});
    }
    // The spike: a dull thump and a short crunch.
    list.push_back({"spike",
                    [] {
                        Samples s = Silence(0.4);
                        AddTone(s, 0, 180, 0.3, 0.9f, 0.08, 0.4);
                        AddNoise(s, 0, 0.25, 0.7f, 0.05, 0.25f);
                        return s;
                    },
                    0.8f});
    // The fall: a long sinking whistle.
    list.push_back({"fall",
                    [] {
                        Samples s = Silence(0.9);
                        AddTone(s, 0, 900, 0.85, 0.7f, 0.6, 0.25);
                        return s;
                    },
                    0.6f});
    // Level complete: a rising major arpeggio that ends on a held chord.
    list.push_back({"complete",
                    [] {
                        Samples s = Silence(1.4);
                        const int notes[] = {72, 76, 79, 84};
                        for (int i = 0; i < 4; ++i) AddTone(s, i * 0.09, Note(notes[i]), 0.5, 0.6f, 0.2);
                        for (int m : {84, 88, 91}) AddTone(s, 0.36, Note(m), 1.0, 0.4f, 0.45);
                        return s;
                    },
                    0.8f});
    // A UI tap: a tiny click with a pitch.
    list.push_back({"tap",
                    [] {
                        Samples s = Silence(0.05);
                        AddTone(s, 0, 1200, 0.04, 0.7f, 0.01);
                        return s;
                    },
                    0.45f});
    // The revive ring counting down, one per second.
    list.push_back({"countdown",
                    [] {
                        Samples s = Silence(0.15);
                        AddTone(s, 0, Note(81), 0.12, 0.8f, 0.04);
                        return s;
                    },
                    0.55f});
    // Something unlocked: a bright rising sweep into a chord.
    list.push_back({"unlock",
                    [] {
                        Samples s = Silence(1.0);
                        AddTone(s, 0, Note(67), 0.25, 0.5f, 0.2, 2.0);
                        for (int m : {79, 83, 86}) AddTone(s, 0.2, Note(m), 0.75, 0.4f, 0.35);
                        return s;
                    },
                    0.75f});
    // A reward paid: three coins dropping into the purse.
    list.push_back({"reward",
                    [] {
                        Samples s = Silence(0.7);
                        for (int i = 0; i < 3; ++i) {
                            AddTone(s, i * 0.08, Note(91 + 2 * i), 0.3, 0.6f, 0.08);
                            AddTone(s, i * 0.08 + 0.02, Note(98 + 2 * i), 0.2, 0.3f, 0.05);
                        }
                        return s;
                    },
                    0.7f});
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sfxsynth <Sounds dir> <stamp>\n");
        return 2;
    }
    const std::string dir = argv[1], stamp = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "SFXSYNTH: [%s] could not be made: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const Effect& e : Effects()) {
        Samples s = e.render();
        Normalise(s, e.peak);
        const std::string path = dir + "/" + e.name + ".wav";
        if (!tools::WriteFileAtomic(path, Wav(s))) {
            std::fprintf(stderr, "SFXSYNTH: [%s] could not be written\n", path.c_str());
            return 1;
        }
    }
    std::ofstream(stamp) << "ok\n";
    return 0;
}
