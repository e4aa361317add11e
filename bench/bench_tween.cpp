// Tween engine costs: stepping a crowd of live tweens, and making and finishing them.
// Goal: stepping stays under 50 ns per tween per step ("ns_per_tween").
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Tween.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

benchmark::Counter PerTween(benchmark::State& state, int tweens) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * tweens,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Plain property tweens, looping so they stay live.
void BM_StepPlainTweens(benchmark::State& state) {
    Tweens::KillAll();
    const int n = static_cast<int>(state.range(0));
    std::vector<float> values(n);
    for (int i = 0; i < n; ++i)
        Tweens::Float(&values[i], 1, 0.5f + (i % 7) * 0.1f)
            .SetLoops(-1, LoopType::Yoyo)
            .SetEase(Ease::InOutSine);
    Tweens::Step(0, 0);
    for (auto _ : state) {
        Tweens::Step(kDt, kDt);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_tween"] = PerTween(state, n);
    Tweens::KillAll();
}
BENCHMARK(BM_StepPlainTweens)->Arg(1000);

// What a run looks like: a mix of plain tweens and looping sequences (relative moves, an
// interval, an absolute tween and a callback each); every tween inside a sequence counts.
void BM_StepMixedTweens(benchmark::State& state) {
    Tweens::KillAll();
    const int n = static_cast<int>(state.range(0));
    std::vector<Vec4> values(n);
    auto get = [](void* c, int) { return *static_cast<Vec4*>(c); };
    auto set = [](void* c, int, const Vec4& v) { *static_cast<Vec4*>(c) = v; };
    int fired = 0;
    int made = 0;
    for (int i = 0; made < n; ++i) {
        Vec4* v = &values[made];
        if (i % 2 == 0) {
            Tweens::To(v, 0, get, set, {1, 2, 3, 1}, 0.7f)
                .SetLoops(-1, LoopType::Yoyo)
                .SetEase(Ease::OutElastic, 0, 0.6f);
            ++made;
        } else {
            Tween s = Tweens::Sequence().SetTarget(v);
            s.Append(Tweens::By(v, 0, get, set, {0, 1, 0, 0}, 0.3f).SetEase(Ease::InSine));
            s.AppendInterval(0.2f);
            s.Append(Tweens::To(v, 0, get, set, {0, 0, 0, 1}, 0.4f));
            s.AppendCallback([&fired] { ++fired; });
            s.SetLoops(-1);
            made += 2;
        }
    }
    Tweens::Step(0, 0);
    for (auto _ : state) {
        Tweens::Step(kDt, kDt);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_tween"] = PerTween(state, n);
    benchmark::DoNotOptimize(fired);
    Tweens::KillAll();
}
BENCHMARK(BM_StepMixedTweens)->Arg(1000);

// Making tweens and sequences that finish at the next step, recycled round after round.
void BM_CreateFinishChurn(benchmark::State& state) {
    Tweens::KillAll();
    const int n = static_cast<int>(state.range(0));
    std::vector<float> values(n);
    int fired = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            if (i % 4 == 3) {
                Tween s = Tweens::Sequence();
                s.Append(Tweens::Float(&values[i], 1, kDt));
                s.AppendCallback([&fired] { ++fired; });
            } else {
                Tweens::Float(&values[i], 1, kDt).OnComplete([&fired] { ++fired; });
            }
        }
        Tweens::Step(kDt, kDt);
        Tweens::Step(kDt, kDt);
    }
    state.counters["ns_per_tween"] = PerTween(state, n);
    benchmark::DoNotOptimize(fired);
    Tweens::KillAll();
}
BENCHMARK(BM_CreateFinishChurn)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
