// The track's share of a frame in a run: the builder topping up the look-ahead, every pooled
// element's clean-up step, particles and the tweens of sliding plates and spinning gems. Also
// counts heap allocations per frame once the pools are warm (the target is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "framework/Wiring.h"
#include "gameplay/Challenges/ChallengeStageData.h"
#include "gameplay/Character.h"
#include "gameplay/ControllerChallenges.h"
#include "gameplay/Elements.h"
#include "gameplay/Generator.h"
#include "gameplay/Generators/Plate.h"

namespace {
// Every call to the replaced global operator new adds one here, wherever in the process it comes
// from. The benchmark therefore never resets the total, but reads it on both sides of its timed
// loop and reports the difference per frame. The World it times builds one level's track, then
// replays that level frame by frame, starting a new run each time the ball passes the last plate.
std::atomic<int64_t> gAllocations{0};
}

// The replaced allocator pairs malloc with free by design; GCC cannot see that the two
// replacements belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    // Relaxed order is enough, as only the total matters and no other data is published through
    // it. Calls are counted, not bytes, and frees are not subtracted.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for running out of memory, so a zero-byte
    // request asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may pick this sized form when it knows the size; it has to release malloc memory
// just like the unsized one.
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// The track's objects with their builders, the rest of the controller's registries bare.
struct World {
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    Controller* controller = nullptr;
    Environment* environment = nullptr;
    Character* ball = nullptr;
    Elements* elements = nullptr;
    Generator* generator = nullptr;
    float endZ = 0;
    float ballZ = 0;

    explicit World(int32_t level) {
        engine::Log::SetQuiet(true);
        engine::Resources::Init(TAPPORI_DEFAULT_DATA_DIR, "/tmp/tappori-bench-track");
        std::string error;
        if (!SceneData::Load(error)) engine::Log::Error(error);
        // A fixed seed, set before the stages are built, makes the random draws repeat from one
        // benchmark run to the next.
        engine::Random::InitState(7);
        controller = scene->CreateObject("Controller")->AddComponent<Controller>();
        Controller::Instance = controller;
        auto* counter = scene->CreateObject("Counter")->AddComponent<Counter>();
        counter->controller = controller;
        counter->values.level = level;
        environment = Environment::Build(*scene, nullptr);
        environment->controller = controller;
        environment->index.plate = Environment::kFirstSkinItem;
        auto* root = scene->CreateObject("Track")->AddComponent<Node>();
        environment->parent = root;
        auto* challenges = scene->CreateObject("Challenges")->AddComponent<ControllerChallenges>();
        challenges->LoadSettings();
        challenges->buildChallengeStage();
        ball = scene->CreateObject("Ball")->AddComponent<Character>();
        controller->counter = counter;
        controller->environment = environment;
        controller->character = ball;
        controller->controllers.challenges = challenges;
        scene->Instantiate([&](engine::Scene& s, engine::GameObject* p) {
            elements = Elements::Build(s, p);
            WireController(elements->gameObject, controller);
            return elements->gameObject;
        });
        scene->Instantiate([&](engine::Scene& s, engine::GameObject* p) {
            generator = Generator::Build(s, p);
            generator->controller = controller;
            return generator->gameObject;
        });
        controller->elements = elements;
        controller->generator = generator;
        // Only valid once the stages are built, and the level needs at least one plate for back().
        endZ = challenges->GetStageData(level).platePositions.back().position.z;
        NewRun();
    }
    // Tweens live outside the scene, so they are killed first, before the objects they may point
    // at are destroyed.
    ~World() {
        engine::Tweens::KillAll();
        scene.reset();
        Controller::Instance = nullptr;
    }

    // Here p trails state by one step: OnMenu runs with state MENU and p NONE, OnGame with state
    // GAME and p MENU. Keep the assignments interleaved with the calls, or the handlers see a
    // different transition.
    void NewRun() {
        elements->Clear();
        controller->state = Controller::State::NONE;
        controller->p = Controller::State::NONE;
        controller->state = Controller::State::MENU;
        generator->OnMenu();
        controller->p = Controller::State::MENU;
        controller->state = Controller::State::GAME;
        generator->OnGame();
        ballZ = 0;
    }

    // One frame of a run: the ball moves one plate (4 units) per half-second beat.
    void Frame() {
        constexpr float dt = 1.0f / 60;
        // 8 units a second is about 0.133 a frame, so 30 frames cover the 4 units between plates.
        ballZ += 8.0f * dt;
        if (ballZ > endZ) NewRun();
        ball->gameObject->transform.localPosition = {0, 0.5f, ballZ};
        engine::Clock::Advance(dt);
        generator->UpdateGame();
        scene->RunUpdate();
        engine::Tweens::Step(dt, dt);
    }
};

void BM_TrackFrame(benchmark::State& state) {
    World world(static_cast<int32_t>(state.range(0)));
    for (int i = 0; i < 60 * 120; ++i) world.Frame();  // two minutes of runs: pools and tweens warm
    // Taken after the warm-up, so "grown" shows only what the pools added during the timed frames.
    const int32_t capacity = world.elements->TotalCapacity();
    const int64_t before = gAllocations.load();
    int64_t frames = 0;
    for (auto _ : state) {
        world.Frame();
        ++frames;
    }
    // Read before the counters are filled in, since adding those map entries can itself allocate.
    const int64_t allocations = gAllocations.load() - before;
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["live"] = world.elements->LiveCount();
    state.counters["capacity"] = world.elements->TotalCapacity();
    state.counters["grown"] = world.elements->TotalCapacity() - capacity;
}
BENCHMARK(BM_TrackFrame)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
