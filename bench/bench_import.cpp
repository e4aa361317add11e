// Importing a player's track: the beat analysis per minute of audio (goal: a four-minute track in
// at most 1 s on two cores; the analysis is one thread), and the whole decode of a file to the
// tracker's input. Material: the build's synthesised songs, one after another.
//
//   taskset -c 0,1 build/bench/bench_import
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "gameplay/AudioDecoder.h"
#include "gameplay/BeatTracker.h"

namespace {

struct Material {
    std::vector<float> mono;
    int rate = 44100;
    std::string firstFile;
};

// The catalogue songs decoded and joined until `minutes` of audio are there.
const Material& Songs(double minutes) {
    static std::map<double, Material> cache;
    auto it = cache.find(minutes);
    if (it != cache.end()) return it->second;
    Material& m = cache[minutes];
    const std::string dirs[] = {TAPPORI_DEFAULT_DATA_DIR "/StreamingAssets",
                                TAPPORI_DEFAULT_DATA_DIR "/../cdn/Songs"};
    std::vector<std::string> files;
    for (const auto& d : dirs) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(d, ec))
            if (e.path().extension() == ".ogg") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    if (!files.empty()) m.firstFile = files[0];
    const auto want = static_cast<size_t>(minutes * 60 * m.rate);
    for (size_t i = 0; m.mono.size() < want && !files.empty(); ++i) {
        AudioDecoder d;
        std::string error;
        if (!d.Open(files[i % files.size()], {}, error)) break;
        const int ch = d.GetInfo().channels;
        std::vector<float> buf(4096 * static_cast<size_t>(ch));
        for (size_t n; (n = d.Read(buf.data(), 4096)) > 0 && m.mono.size() < want;)
            for (size_t k = 0; k < n; ++k) m.mono.push_back(buf[k * ch]);
    }
    m.mono.resize(want);
    return m;
}

void BM_AnalyseMinutes(benchmark::State& state) {
    const double minutes = static_cast<double>(state.range(0));
    const Material& m = Songs(minutes);
    if (m.mono.empty()) {
        state.SkipWithError("no built songs (build tappori_assets first)");
        return;
    }
    for (auto _ : state) {
        auto r = BeatTracker::Analyse(m.mono, m.rate);
        benchmark::DoNotOptimize(r.bpm);
    }
    state.counters["s_per_min"] = benchmark::Counter(
        minutes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnalyseMinutes)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_DecodeSong(benchmark::State& state) {
    const Material& m = Songs(0.1);
    if (m.firstFile.empty()) {
        state.SkipWithError("no built songs");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        AudioDecoder d;
        std::string error;
        d.Open(m.firstFile, {}, error);
        std::vector<float> buf(4096 * 2);
        while (d.Read(buf.data(), 4096) > 0) {
        }
        seconds = d.SecondsRead();
    }
    state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_DecodeSong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
