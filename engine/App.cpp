#include "engine/App.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/FrameCode.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/Web.h"

namespace engine {

namespace {
AppOptions gOptions;
std::atomic<bool> gQuit{false};  // set from signal handlers too
bool gRendering = false;
int gTargetFps = 60;
RestRate gRestRate;
float gFixedAccumulator = 0;
std::function<void()> gFrameHook;
std::function<float()> gFrameTime;
Scene* gScene = nullptr;
bool gOwnWallClock = false;

// One window swap, for the swap log: when it ended and what the frame before it spent.
struct SwapRecord {
    double seconds = 0;  // since the loop started, when the swap returned
    int64_t frame = 0;
    double slot = 0;                   // the present it aimed at (paced windows), same clock
    float leadMs = 0, wakeLateMs = 0;  // how far ahead of the slot it began, and how late it woke for that
    float logicMs = 0, renderMs = 0, finishMs = 0, waitMs = 0, swapMs = 0;
    float pollMs = 0, stepMs = 0;  // of logicMs: the window's events, and the game's frame itself
};

// Sleeps to an absolute time on the monotonic clock, which is the steady clock's here (no rounding to
// milliseconds, no drift from computing a relative wait).
void SleepUntil(std::chrono::steady_clock::time_point t) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    if (ns <= 0) return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// glibc raises its mmap threshold to the size of the largest mapped block freed (up to 32 MB) and
// its trim threshold to twice that. The GL driver frees megabytes at a time (texture storage,
// render targets), so blocks under that size then come from the heap and, once freed, stay
// resident for as long as anything newer lies above them (4-5 MB held for runs on end while
// rendering). Fixed thresholds keep blocks of 128 KB and more in mappings of their own, returned
// when freed, while the heap's top keeps up to 4 MB: what a frame's scene data takes (the
// driver's 64 KB blocks) is not returned and faulted back every frame. A user's own malloc
// tunables win.
void FixMallocThresholds() {
    if (const char* t = std::getenv("GLIBC_TUNABLES"); t && std::strstr(t, "glibc.malloc.")) return;
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
}

void OnWindowPause(bool paused) {
    if (gScene) gScene->SendApplicationPause(paused);
}
void OnWindowFocus(bool focused) {
    if (gScene) gScene->SendApplicationFocus(focused);
}
}  // namespace

bool App::Init(const AppOptions& options) {
    gOptions = options;
    // Headless runs go to the background too (autoplay, tests): the same hook as the window's.
    Window::SetEventHooks(&OnWindowPause, &OnWindowFocus);
    gQuit = false;
    gFixedAccumulator = 0;
    Clock::Reset();
    Clock::SetWallOffset(0);
    // A fixed-step run is a replay of game time: the wall clock moves with it, so timers and
    // durations stamped in local time (run length, ad intervals) mean the same as in real play.
    if (options.fixedStep && !Clock::HasWallClock()) {
        double start = Clock::LocalWallSeconds();
        Clock::SetWallClock([start] { return start + Clock::time; });
        gOwnWallClock = true;
    }
    Clock::SetWallOffset(options.timeOffset);
    Trace::Enable(options.trace);
    uint32_t seed = options.seedGiven
                        ? options.seed
                        : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::InitState(seed);
    gOptions.seed = seed;  // the seed in use, for whoever records the run
    std::string folder = options.productName;
    for (char& ch : folder) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    Resources::Init(options.dataDir, options.profileDir, folder);
    Log::SetFile(Resources::LogPath() + "/" + folder + ".log");
    Web::SetUserAgent(options.productName);
    if (options.timeOffset != 0)
        Log::Info("APP: wall clock shifted by " + std::to_string(static_cast<long long>(options.timeOffset)) +
                  " s (--time-offset)");

    bool needWindow = !options.headless || !options.screenshot.empty() || !options.screenshotDir.empty() ||
                      options.renderHeadless;
    if (needWindow) {
        FixMallocThresholds();
        bool offscreen = options.headless;
        if (Window::Open(options.width, options.height, offscreen, options.productName.c_str()) &&
            Renderer::Init()) {
            gRendering = true;
        } else {
            Log::Warning("APP: no GL context; running without rendering");
            Window::Close();
            gRendering = false;
        }
    }
    Input::SetScreenSize(options.width, options.height);
    // Fixed-step runs keep the music clock in step with game time, so they replay exactly.
    Audio::Init(options.fixedStep);
    return true;
}

void App::Shutdown() {
    gScene = nullptr;
    Audio::Shutdown();
    // Textures belong to this GL context (and were leaked at exit): free them while it exists.
    Resources::UnloadAll();
    if (gRendering) {
        Renderer::Shutdown();
        Window::Close();
        gRendering = false;
    } else {
        Renderer::Shutdown();  // only the fonts that measuring opened
    }
    Web::Shutdown();
    Tweens::KillAll();
    Clock::SetWallOffset(0);
    if (gOwnWallClock) {
        Clock::SetWallClock({});
        gOwnWallClock = false;
    }
}

const AppOptions& App::Options() {
    return gOptions;
}
void App::Quit() {
    gQuit = true;
}
bool App::QuitRequested() {
    return gQuit;
}
void App::SetTargetFrameRate(int fps) {
    gTargetFps = fps > 0 ? fps : 60;
}
int App::TargetFrameRate() {
    return gTargetFps;
}
void App::SetRestFrameRate(int fps, double afterSeconds) {
    gRestRate.Set(fps, afterSeconds);
}
bool App::Rendering() {
    return gRendering;
}
void App::SetFrameHook(std::function<void()> hook) {
    gFrameHook = std::move(hook);
}
void App::SetFrameTime(std::function<float()> source) {
    gFrameTime = std::move(source);
}

void App::Frame(Scene& scene, float dt) {
    gScene = &scene;
    // What the frame runs and reads, asked for at once: on caches the renderer's threads have just
    // emptied the lines arrive side by side instead of one after another. Without rendering the
    // caches keep the last frame's lines and the asking would only cost time.
    if (gRendering) {
        PrefetchFrameCode();
        scene.PrefetchFrame();
        Physics::Prefetch(scene);
        Tweens::Prefetch();
    }
    Clock::Advance(dt);
    Input::BeginFrame(scene);
    scene.RunStarts();
    // Physics runs in fixed steps; a fixed-step frame is exactly one physics step.
    if (gOptions.fixedStep) {
        scene.RunFixedUpdate();
        Physics::Step(scene, Clock::fixedDeltaTime);
    } else {
        gFixedAccumulator += Clock::deltaTime;
        int steps = 0;
        while (gFixedAccumulator >= Clock::fixedDeltaTime && steps < 5) {
            scene.RunFixedUpdate();
            Physics::Step(scene, Clock::fixedDeltaTime);
            gFixedAccumulator -= Clock::fixedDeltaTime;
            ++steps;
        }
        if (steps == 5) gFixedAccumulator = 0;  // never spiral after a stall
    }
    scene.RunUpdate();
    Tweens::Step(Clock::deltaTime, Clock::unscaledDeltaTime);
    scene.RunLateUpdate();
    // What this frame made starts before it is drawn: a node that starts hidden (a screen's rows
    // and badges) is never drawn for one frame with everything in it shown.
    scene.RunStarts();
    Audio::Step(Clock::unscaledDeltaTime);
    if (gFrameHook) gFrameHook();
}

int App::Run(Scene& scene) {
    gScene = &scene;
    Window::SetEventHooks(&OnWindowPause, &OnWindowFocus);
    using clock = std::chrono::steady_clock;
    const float fixedDt = 1.0f / 60.0f;
    auto last = clock::now();
    Trace::Event("start", {{"mode", gOptions.headless ? "headless" : "windowed"},
                           {"fixedStep", gOptions.fixedStep},
                           {"rendering", gRendering}});
    bool renderEveryFrame = gRendering && (!gOptions.headless || gOptions.renderHeadless);
    // A window draws only frames that differ from the one it shows; headless renders (screenshots,
    // benchmarks) draw every frame.
    const bool skipUnchanged = renderEveryFrame && !gOptions.headless;
    // Without vsync a window presents on its own fixed schedule (see FramePacer).
    const bool paced = skipUnchanged && !gOptions.fixedStep && !Window::VSync();
    RedrawPolicy redraw;
    const auto loopStart = clock::now();
    auto seconds = [&](clock::time_point t) { return std::chrono::duration<double>(t - loopStart).count(); };
    auto at = [&](double s) {
        return loopStart + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(s));
    };
    FramePacer pacer;
    pacer.Start(0, 1.0 / gTargetFps);
    auto nextFrame = loopStart;  // when the next frame is due (frame-rate cap, unpaced loops)
    std::vector<SwapRecord> swaps;
    if (!gOptions.swapLog.empty()) swaps.reserve(std::min<size_t>(AppOptions::kMaxSwapLog, 1 << 16));
    auto ms = [](clock::time_point a, clock::time_point b) {
        return std::chrono::duration<float, std::milli>(b - a).count();
    };
    while (!gQuit) {
        auto frameStart = clock::now();
        if (gRendering && !gOptions.headless && !Window::PollEvents()) break;
        const auto polled = clock::now();
        // Read after polling, so the frame an input arrives in already runs at the full rate.
        const int fps = skipUnchanged && !gOptions.fixedStep
                            ? gRestRate.RateAt(Window::EventCount(), seconds(clock::now()), gTargetFps)
                            : gTargetFps;
        const bool resting = fps != gTargetFps;
        if (paced && pacer.Period() != 1.0 / fps) pacer.Start(seconds(clock::now()), 1.0 / fps);
        float dt;
        if (gOptions.fixedStep) {
            dt = gFrameTime ? gFrameTime() : fixedDt;
        } else {
            dt = std::chrono::duration<float>(frameStart - last).count();
            if (dt > 0.1f) dt = 0.1f;  // a stall (debugger, window drag) is not game time
            if (dt <= 0) dt = 1e-4f;
        }
        last = frameStart;
        const auto stepStart = clock::now();
        Frame(scene, dt);
        const auto logicDone = clock::now();
        bool drawn = false;
        if (skipUnchanged) {
            drawn = Renderer::RenderIfChanged(scene, Window::Width(), Window::Height(), redraw,
                                              seconds(logicDone), Window::TakeRedrawRequest());
            if (drawn) {
                SwapRecord r;
                r.frame = Clock::frameCount;
                r.logicMs = ms(frameStart, logicDone);
                r.pollMs = ms(frameStart, polled);
                r.stepMs = ms(stepStart, logicDone);
                const auto submitted = clock::now();
                r.renderMs = ms(logicDone, submitted);
                auto ready = submitted;
                if (paced) {
                    // Rasterised now, so that at the slot the swap is only the copy to the window.
                    Renderer::Finish();
                    ready = clock::now();
                    r.finishMs = ms(submitted, ready);
                    r.slot = pacer.Slot();
                    r.leadMs = float(pacer.Lead() * 1000);
                    r.wakeLateMs = float((seconds(frameStart) - pacer.WakeAt()) * 1000);
                    SleepUntil(at(pacer.Slot()));
                }
                const auto swapStart = clock::now();
                const RenderStats& drew = Renderer::Stats();
                if (drew.partial)
                    Window::SwapArea(drew.dirtyX, drew.dirtyY, drew.dirtyW, drew.dirtyH);
                else
                    Window::Swap();
                const auto swapDone = clock::now();
                r.waitMs = ms(ready, swapStart);
                r.swapMs = ms(swapStart, swapDone);
                r.seconds = seconds(swapDone);
                // From the wake it aimed at, so a late wake-up counts; from its real start if woken early.
                if (paced)
                    pacer.Presented(seconds(swapStart),
                                    seconds(ready) - std::min(seconds(frameStart), pacer.WakeAt()));
                if (!gOptions.swapLog.empty() && swaps.size() < AppOptions::kMaxSwapLog) swaps.push_back(r);
            } else if (paced) {
                pacer.Skipped(seconds(clock::now()));
            }
        } else if (renderEveryFrame) {
            Renderer::Render(scene, Window::Width(), Window::Height());
            if (gOptions.headless) Renderer::Finish();
            Window::Swap();
            if (!gOptions.swapLog.empty() && swaps.size() < AppOptions::kMaxSwapLog) {
                SwapRecord r;
                r.seconds = seconds(clock::now());
                r.frame = Clock::frameCount;
                swaps.push_back(r);
            }
            drawn = true;
        }
        if (gOptions.frames >= 0 && Clock::frameCount >= gOptions.frames) break;
        // Real frame time, not scaled: an ad stops game time, and the run must still end.
        if (gOptions.seconds >= 0 && Clock::unscaledTime >= gOptions.seconds - 1e-6) break;
        if (paced) {
            const auto wake = at(pacer.WakeAt());
            if (drawn && !resting) {
                SleepUntil(wake);
            } else {
                // At rest an input must not wait for the slow slot.
                Window::WaitForEvents(std::chrono::duration<double>(wake - clock::now()).count());
            }
        } else if (!gOptions.fixedStep && !(drawn && skipUnchanged && Window::VSync() && !resting)) {
            // No vsync to rely on (or no swap to wait on): cap the frame rate ourselves, on a
            // steady schedule so a late wake-up shortens the next wait instead of adding up.
            const auto period =
                std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
            nextFrame += period;
            const auto now = clock::now();
            if (nextFrame < now - period || nextFrame > now + period) nextFrame = now + period;  // a stall
            const auto target = nextFrame;
            if (skipUnchanged && (!drawn || resting)) {
                // Nothing changed on screen, or a screen at rest: sleep, but wake at once for input.
                Window::WaitForEvents(std::chrono::duration<double>(target - clock::now()).count());
            } else {
                SleepUntil(target);
            }
        }
    }
    int rc = 0;
    if (!gOptions.screenshot.empty()) {
        int w = Window::Width(), h = Window::Height();
        std::vector<uint8_t> rgba;
        bool written = false;
        if (gRendering) {
            Renderer::Render(scene, w, h);
            Renderer::Finish();
            written = Renderer::ReadPixels(w, h, rgba) && Renderer::SavePNG(gOptions.screenshot, w, h, rgba);
        }
        if (written) {
            Log::Notice("APP: screenshot written to " + gOptions.screenshot);
        } else {
            // The caller asked for a file: not getting it is a failed run, not a quiet one.
            Log::Error("APP: [" + gOptions.screenshot + "] screenshot could not be written");
            rc = 3;
        }
    }
    if (!gOptions.swapLog.empty()) {
        FILE* f = std::fopen(gOptions.swapLog.c_str(), "w");
        bool ok = f != nullptr;
        for (size_t i = 0; ok && i < swaps.size(); ++i) {
            const SwapRecord& r = swaps[i];
            ok = std::fprintf(f, "%.6f %lld %.6f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.4f %.4f\n", r.seconds,
                              static_cast<long long>(r.frame), r.slot, r.leadMs, r.wakeLateMs, r.logicMs,
                              r.renderMs, r.finishMs, r.waitMs, r.swapMs, r.pollMs, r.stepMs) > 0;
        }
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) {
            Log::Error("APP: [" + gOptions.swapLog + "] swap log could not be written");
            rc = 3;
        }
    }
    Trace::Event("exit", {{"frames", Clock::frameCount}, {"seconds", Clock::time}});
    return rc;
}

}  // namespace engine
