// Loading packaged data: a song's bytes read and handed to the decoder (what the song loader does
// for a packaged song), and the song catalogue text mapped onto its rows.
#include <benchmark/benchmark.h>

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "gameplay/ControllerSongs.h"

namespace {

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Log::SetQuiet(true);
    engine::Resources::Init("", "/tmp/tappori-bench-assets");
    engine::Audio::Init(true);
}

void BM_LoadPackagedSong(benchmark::State& state) {
    Setup();
    const std::string path = engine::Resources::StreamingAssetsPath() + "/song1.ogg";
    size_t bytes = 0;
    for (auto _ : state) {
        auto data = engine::Resources::LoadBytes(path);
        if (!data) {
            state.SkipWithError("song1.ogg is not in the build's data folder");
            return;
        }
        bytes = data->size();
        auto clip = engine::AudioClip::FromBytes(std::move(*data), "song1.ogg");
        benchmark::DoNotOptimize(clip);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LoadPackagedSong)->Unit(benchmark::kMillisecond);

void BM_ParseSongCatalogue(benchmark::State& state) {
    Setup();
    auto text = engine::Resources::LoadText("Json/structure.songs");
    if (!text) {
        state.SkipWithError("no packaged song catalogue");
        return;
    }
    // The remote form of the catalogue is the bare array of rows.
    const std::string rows = text->substr(text->find('['), text->rfind(']') - text->find('[') + 1);
    for (auto _ : state) {
        auto list = ControllerSongs::LoadSongFromText(rows);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_ParseSongCatalogue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
