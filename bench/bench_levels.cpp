// Level generation runs once per launch, before the menu: all stages must build in a few ms.
#include <benchmark/benchmark.h>

#include "engine/App.h"
#include "engine/Log.h"
#include "gameplay/ControllerChallenges.h"

namespace {

void BM_GenerateAllStages(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    uint32_t seed = 1;
    size_t plates = 0;
    for (auto _ : state) {
        engine::Random::InitState(seed++);
        ControllerChallenges challenges;
        challenges.settings.maxStage = static_cast<int32_t>(state.range(0));
        challenges.buildChallengeStage();
        plates = 0;
        for (const auto& stage : challenges.GetChallengeStage().challenges)
            plates += stage->platePositions.size();
        benchmark::DoNotOptimize(plates);
    }
    state.counters["plates"] = static_cast<double>(plates);
}
BENCHMARK(BM_GenerateAllStages)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
