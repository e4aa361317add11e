// Engine and framework costs: pool create/destroy churn, saving the preference store, and a
// steady-state frame of the engine demo scene with the heap allocations it makes.
// Goals: the pool stops growing once warm ("capacity_growth" 0) and a demo frame allocates
// nothing ("allocs_per_frame" 0). The first allocation seen after warm-up in a frame is printed
// once with its call stack, so a non-zero count names its culprit.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "bench/CountingNew.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "framework/Node.h"
#include "framework/Pool.h"
#include "scene/DemoScene.h"

// ---- allocation counter (this executable only) ---------------------------------------------

namespace {
std::thread::id gMainThread;
bool gCounting = false;
bool gTraceFirst = false;  // print the stack of the next counted allocation
bool gInTrace = false;
uint64_t gAllocs = 0;

void TraceAllocation(size_t n) {
    gInTrace = true;
    void* frames[32];
    int depth = backtrace(frames, 32);
    std::fprintf(stderr,
                 "BENCH: first allocation after warm-up (%zu bytes); name the frames with "
                 "addr2line -Cfpe <this program> <+offsets>:\n",
                 n);
    std::fflush(stderr);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);  // writes straight to the fd, no malloc
    gInTrace = false;
}

}  // namespace

// Called by every operator new of this executable (bench/CountingNew.h).
void bench::RecordAllocation(size_t n) {
    if (!gCounting || gInTrace || std::this_thread::get_id() != gMainThread) return;
    ++gAllocs;
    if (gTraceFirst) {
        gTraceFirst = false;
        TraceAllocation(n);
    }
}

// ---- benchmarks -----------------------------------------------------------------------------

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Counts main-thread allocations between Start and Stop.
struct AllocWindow {
    uint64_t start = 0;
    void Start(bool traceFirst = false) {
        gTraceFirst = traceFirst;
        start = gAllocs;
        gCounting = true;
    }
    uint64_t Stop() {
        gCounting = false;
        gTraceFirst = false;
        return gAllocs - start;
    }
};

// A fresh folder under the system temp dir, removed when done.
struct TempDir {
    std::string path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tappori-bench-engine-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// Cheap deterministic slot picker, so the churn order is the same every run.
struct Lcg {
    uint32_t s = 12345;
    uint32_t Next(uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    }
};

struct Piece : Node {};

// A pool holding `live` elements; each iteration creates a burst and destroys as many elements
// picked at random among the live ones, as track pieces come and go.
void BM_PoolChurn(benchmark::State& state) {
    const int live = static_cast<int>(state.range(0));
    constexpr int kBurst = 32;
    engine::Scene scene;
    Pool* pool = scene.CreateObject("pieces")->AddComponent<Pool>();
    pool->reference = [](engine::Scene& s, engine::GameObject* parent) {
        engine::GameObject* g = s.CreateObject("piece", parent);
        g->AddComponent<Piece>();
        return g;
    };
    scene.AwakeAll();
    Lcg rng;
    auto round = [&] {
        for (int i = 0; i < kBurst; ++i) pool->Create();
        for (int i = 0; i < kBurst; ++i)
            pool->Element(static_cast<int32_t>(rng.Next(static_cast<uint32_t>(pool->Count()))))
                ->Destroy(true);
    };
    for (int i = 0; i < live; ++i) pool->Create();
    for (int i = 0; i < 64; ++i) round();  // warm-up: the pool reaches its working size
    const int32_t warmCapacity = pool->parameters.capacity;

    AllocWindow allocs;
    allocs.Start();
    for (auto _ : state) {
        round();
        benchmark::ClobberMemory();
    }
    const uint64_t made = allocs.Stop();
    if (pool->Count() != live) state.SkipWithError("pool lost track of its live elements");

    const double pairs = static_cast<double>(state.iterations()) * kBurst;
    state.counters["ns_per_create_destroy"] =
        benchmark::Counter(pairs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["capacity"] = pool->parameters.capacity;
    state.counters["capacity_growth"] = pool->parameters.capacity - warmCapacity;
    state.counters["allocs_per_pair"] = static_cast<double>(made) / pairs;
}
BENCHMARK(BM_PoolChurn)->Arg(256);

// Saving 200 changed keys to a real SQLite file: the cost of a save at the end of a run.
void BM_PrefsSave200(benchmark::State& state) {
    constexpr int kKeys = 200;
    TempDir dir;
    if (dir.path.empty() || !engine::Prefs::Open(dir.path + "/prefs.db")) {
        state.SkipWithError("could not open a preference file");
        return;
    }
    std::vector<std::string> keys;
    keys.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) keys.push_back("bench.key." + std::to_string(i));
    int32_t value = 0;
    auto dirtyAll = [&] {
        ++value;
        for (const std::string& k : keys) engine::Prefs::SetInt(k, value);
    };
    dirtyAll();
    engine::Prefs::Save();  // the rows exist from here on: later saves update them

    bool ok = true;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dirtyAll();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        ok = engine::Prefs::Save() && ok;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (!ok) state.SkipWithError("a save failed");
    if (engine::Prefs::DirtyCount() != 0) state.SkipWithError("keys left dirty after a save");
    state.counters["us_per_save"] = seconds * 1e6 / static_cast<double>(state.iterations());
    engine::Prefs::Close();
}
BENCHMARK(BM_PrefsSave200)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The demo scene, made once per process: the physics step caches its lists by scene address,
// so a second scene built where the first one was would be taken for it.
struct Demo {
    TempDir profile;
    std::unique_ptr<engine::Scene> scene;
    Demo() {
        engine::AppOptions options;
        options.headless = true;
        options.fixedStep = true;
        options.seed = 1;
        options.seedGiven = true;
        options.offline = true;
        options.profileDir = profile.path;
        engine::Log::SetQuiet(true);
        engine::App::Init(options);
        scene = std::make_unique<engine::Scene>();
        BuildDemoScene(*scene);
        for (int i = 0; i < 600; ++i) engine::App::Frame(*scene, kDt);  // ten seconds: many hops
    }
    ~Demo() {
        scene.reset();
        engine::App::Shutdown();
    }
};
std::unique_ptr<Demo> gDemo;

// A steady frame of the demo scene, headless and in fixed steps: time and heap allocations.
void BM_DemoSceneFrame(benchmark::State& state) {
    static bool traced = false;  // the stack is printed once per process
    if (!gDemo) gDemo = std::make_unique<Demo>();
    engine::Scene& scene = *gDemo->scene;
    AllocWindow allocs;
    allocs.Start(!traced);
    for (auto _ : state) {
        engine::App::Frame(scene, kDt);
        benchmark::ClobberMemory();
    }
    const uint64_t made = allocs.Stop();
    if (made) traced = true;
    state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(state.iterations());
    state.counters["allocs_total"] = static_cast<double>(made);
    state.counters["objects"] = static_cast<double>(scene.Objects().size());
}
BENCHMARK(BM_DemoSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    gMainThread = std::this_thread::get_id();
    // The first backtrace() loads the unwinder, which allocates: do it before anything counts.
    void* warm[4];
    backtrace(warm, 4);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    gDemo.reset();
    benchmark::Shutdown();
    return 0;
}
