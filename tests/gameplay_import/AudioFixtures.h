#pragma once
// Audio material whose answer is known: the build's synthesised catalogue songs (tempo and first
// beat from their rows), decoded mono, and ways to change them (stretch, shift, noise) or write
// them again in each importable format through libsndfile's own writers.
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gameplay/AudioDecoder.h"

namespace fixtures {

struct KnownSong {
    std::string name, path;
    double bpm = 0, start = 0;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Every catalogue song with the file the build rendered for it.
inline std::vector<KnownSong> CatalogueSongs() {
    std::vector<KnownSong> out;
    auto doc = nlohmann::json::parse(ReadFile(TAPPORI_SOURCE_DIR "/data/Json/structure.songs.json"));
    for (const auto& r : doc["data"]) {
        KnownSong s;
        s.name = r["Name"];
        const std::string file = r["Path"];
        s.path = TAPPORI_BINARY_DIR "/data/StreamingAssets/" + file;
        if (!std::filesystem::exists(s.path)) s.path = TAPPORI_BINARY_DIR "/cdn/Songs/" + file;
        s.bpm = r["BMP"];
        s.start = r["Starttime"];
        out.push_back(s);
    }
    return out;
}

struct Pcm {
    std::vector<float> mono;
    int rate = 0;
};

inline Pcm DecodeMono(const std::string& path, std::string* error = nullptr) {
    Pcm pcm;
    AudioDecoder d;
    std::string err;
    if (!d.Open(path, AudioDecoder::Limits{}, err)) {
        if (error) *error = err;
        return pcm;
    }
    const int ch = d.GetInfo().channels;
    pcm.rate = d.GetInfo().sampleRate;
    std::vector<float> buf(4096 * static_cast<size_t>(ch));
    size_t n;
    while ((n = d.Read(buf.data(), 4096)) > 0)
        for (size_t k = 0; k < n; ++k) {
            float m = 0;
            for (int c = 0; c < ch; ++c) m += buf[k * ch + c];
            pcm.mono.push_back(m / ch);
        }
    if (error) *error = d.Error();
    return pcm;
}

// Linear interpolation to `factor` times the speed (tempo up by the factor, times down by it).
inline std::vector<float> Speed(const std::vector<float>& s, double factor) {
    std::vector<float> out(static_cast<size_t>(s.size() / factor));
    for (size_t i = 0; i < out.size(); ++i) {
        const double x = i * factor;
        const auto k = static_cast<size_t>(x);
        const double f = x - k;
        out[i] = k + 1 < s.size() ? static_cast<float>(s[k] * (1 - f) + s[k + 1] * f) : s[k];
    }
    return out;
}

inline std::vector<float> Resample(const std::vector<float>& s, int from, int to) {
    return Speed(s, double(from) / to);
}

// White noise at `snrDb` below the signal's mean power.
inline std::vector<float> WithNoise(std::vector<float> s, double snrDb, uint32_t seed = 5) {
    double power = 0;
    for (float v : s) power += double(v) * v;
    power /= s.size();
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, std::sqrt(power / std::pow(10.0, snrDb / 10)));
    for (float& v : s) v = static_cast<float>(v + noise(rng));
    return s;
}

// Writes `mono` to `channels` identical channels; false with libsndfile's reason.
inline bool Write(const std::string& path, int format, const std::vector<float>& mono, int rate,
                  int channels = 1, const std::string& title = "") {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    if (!title.empty()) sf_set_string(f, SF_STR_TITLE, title.c_str());
    std::vector<float> frames(mono.size() * channels);
    for (size_t k = 0; k < mono.size(); ++k)
        for (int c = 0; c < channels; ++c) frames[k * channels + c] = std::clamp(mono[k], -1.0f, 1.0f);
    const sf_count_t n = sf_writef_float(f, frames.data(), static_cast<sf_count_t>(mono.size()));
    sf_close(f);
    return n == static_cast<sf_count_t>(mono.size());
}

// A dull thump every beat from `start`, for tempos the catalogue does not hold.
inline std::vector<float> Clicks(double bpm, double start, double seconds, int rate) {
    std::vector<float> s(static_cast<size_t>(seconds * rate), 0.0f);
    for (double t = start; t < seconds - 0.1; t += 60.0 / bpm) {
        const auto k = static_cast<size_t>(std::llround(t * rate));
        for (size_t i = 0; i < static_cast<size_t>(rate / 20) && k + i < s.size(); ++i)
            s[k + i] += static_cast<float>(0.8 * std::exp(-double(i) / (rate / 100.0)) *
                                           std::sin(2 * M_PI * 60.0 * i / rate));
    }
    return s;
}

}  // namespace fixtures
