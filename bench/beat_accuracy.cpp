// The music clock on the audio device (the dummy driver headless): a packaged song plays for a
// while and the clock is read once a frame, as the game does. Prints how smoothly it runs against
// the steady clock (per-frame jitter after taking out the device's own rate), whether it ever steps
// back, and how it stays against the mixer's reported position (offset band and trend: a drift shows
// as a slope). The game's landings against the beat grid are measured by scripts/beat.sh.
//
//   beat_accuracy [--seconds 120] [--song PATH] [--json FILE]     (at most the song's length)
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Audio.h"

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Arg(int argc, char** argv, const std::string& flag, const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (flag == argv[i]) return argv[i + 1];
    return fallback;
}

// Least-squares slope of y against x.
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double den = n * sxx - sx * sx;
    return den > 0 ? (n * sxy - sx * sy) / den : 0;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * v.size())) - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = std::atof(Arg(argc, argv, "--seconds", "120").c_str());
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    const std::string song = Arg(
        argc, argv, "--song", (exe.parent_path().parent_path() / "data/StreamingAssets/song1.ogg").string());
    if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(0);
    if (!engine::Audio::Init(false) || engine::Audio::VirtualClock()) {
        std::fprintf(stderr, "beat_accuracy: no audio device\n");
        return 1;
    }
    auto clip = engine::AudioClip::FromFile(song);
    if (!clip) {
        std::fprintf(stderr, "beat_accuracy: cannot read %s\n", song.c_str());
        return 1;
    }
    engine::AudioSource source;
    source.music = true;
    source.clip = clip;
    source.SetTime(0);
    source.Play();

    std::vector<double> wall, music, mixerOffset;
    const size_t frames = static_cast<size_t>(seconds * 60) + 1;
    wall.reserve(frames);
    music.reserve(frames);
    mixerOffset.reserve(frames);
    const double t0 = Now();
    int stepsBack = 0;
    for (double next = t0; next - t0 < seconds; next += 1.0 / 60) {
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(next))));
        const double t = Now();
        const double m = source.GetTime();
        if (!music.empty() && m < music.back()) ++stepsBack;
        if (!source.IsPlaying()) break;  // the song is over
        wall.push_back(t - t0);
        music.push_back(m);
        mixerOffset.push_back(Mix_GetMusicPosition(nullptr) - m);
        engine::Audio::Step(1.0f / 60);
    }
    source.Stop();
    const std::string driver = engine::Audio::DriverName();
    engine::Audio::Shutdown();
    SDL_Quit();

    // The device's rate against the steady clock; jitter is what is left per frame.
    const double rate = Slope(wall, music);
    std::vector<double> jitter;
    for (size_t i = 1; i < music.size(); ++i)
        jitter.push_back(std::fabs((music[i] - music[i - 1]) - rate * (wall[i] - wall[i - 1])) * 1e3);
    // Trend of the mixer's offset after the first second (the stretch's start settles there).
    std::vector<double> tx, ty;
    for (size_t i = 0; i < wall.size(); ++i)
        if (wall[i] > 1) {
            tx.push_back(wall[i]);
            ty.push_back(mixerOffset[i] * 1e3);
        }
    double mean = 0;
    for (double j : jitter) mean += j;
    mean = jitter.empty() ? 0 : mean / jitter.size();
    const auto [lo, hi] = std::minmax_element(ty.begin(), ty.end());

    nlohmann::json out;
    out["driver"] = driver;
    out["seconds"] = wall.empty() ? 0 : wall.back();
    out["reads"] = music.size();
    out["deviceRate"] = rate;
    out["jitter_ms"] = {
        {"mean", mean}, {"p99", Percentile(jitter, 0.99)}, {"worst", Percentile(jitter, 1.0)}};
    out["stepsBack"] = stepsBack;
    out["mixerOffset_ms"] = {{"min", ty.empty() ? 0 : *lo},
                             {"max", ty.empty() ? 0 : *hi},
                             {"trend_msPerMinute", Slope(tx, ty) * 60}};
    std::printf(
        "music clock on the %s driver, %.0f s: device rate %.5f; per-frame jitter mean %.3f ms, "
        "p99 %.3f ms, worst %.3f ms; steps back %d; mixer position minus clock %.1f..%.1f ms, "
        "trend %+.3f ms/min\n",
        driver.c_str(), out["seconds"].get<double>(), rate, mean, Percentile(jitter, 0.99),
        Percentile(jitter, 1.0), stepsBack, ty.empty() ? 0 : *lo, ty.empty() ? 0 : *hi, Slope(tx, ty) * 60);
    const std::string json = Arg(argc, argv, "--json", "");
    if (!json.empty()) std::ofstream(json) << out.dump(2) << "\n";
    return 0;
}
