#pragma once
// The app loop: one frame = poll input, fixed physics steps, Update of every live behaviour,
// tween step, LateUpdate, render, present. Windowed (60 fps cap), headless (no window, no
// renderer unless a screenshot is asked for) and fixed-step (every frame exactly 1/60 s, no sleep).
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Scene;

struct AppOptions {
    bool headless = false;
    bool fixedStep = false;
    double seconds = -1;  // stop after this much game time (-1: no limit)
    int64_t frames = -1;  // stop after this many frames
    uint32_t seed = 0;    // with seedGiven; after Init, the seed in use
    bool seedGiven = false;
    std::string dataDir;        // packaged data
    std::string profileDir;     // saves, cache, logs; empty: XDG
    std::string screenshot;     // PNG of the last frame
    std::string screenshotDir;  // PNGs of every screen of the session (the game takes them)
    bool trace = false;
    bool offline = false;
    int width = 540, height = 960;
    int targetFps = 60;
    bool renderHeadless = false;  // render offscreen every frame even without a screenshot
    double timeOffset = 0;        // seconds added to the wall clock the game reads
    // One line per window swap at the end of the run: seconds since the loop started, the frame
    // number and where the frame's time went (the first kMaxSwapLog swaps).
    std::string swapLog;
    static constexpr size_t kMaxSwapLog = 1 << 20;
    // The window title and the web user agent; in lower case, the folder of the saves and logs.
    std::string productName = "game";
};

class App {
public:
    // Set up SDL, audio, window (unless headless), renderer, resources and the random seed.
    static bool Init(const AppOptions& options);
    static void Shutdown();
    static const AppOptions& Options();
    // Runs frames until quit, the window closes or the time/frame limit is reached.
    static int Run(Scene& scene);
    // One frame of `dt` seconds (tests drive the game with it).
    static void Frame(Scene& scene, float dt);
    static void Quit();
    static bool QuitRequested();
    static void SetTargetFrameRate(int fps);
    static int TargetFrameRate();
    // A window's lower rate for a screen at rest: after `afterSeconds` without input or window
    // events it runs at `fps` frames a second, and at the target rate again from the first event.
    // fps <= 0 turns it off. Headless and fixed-step runs keep their rate.
    static void SetRestFrameRate(int fps, double afterSeconds);
    static bool Rendering();  // a GL context exists
    // Called once per frame after LateUpdate (the game hooks its own per-frame services here).
    static void SetFrameHook(std::function<void()> hook);
    // Fixed-step runs: each frame's length from `source` instead of 1/60 s (a replay of a session
    // played in real time). Empty: 1/60 s.
    static void SetFrameTime(std::function<float()> source);
};

// The engine's global uniform random generator (seeded by App::Init or by tests).
class Random {
public:
    static void InitState(uint32_t seed);
    static float Value();                      // [0, 1]
    static float Range(float min, float max);  // [min, max]
    static int Range(int min, int maxExclusive);
};

}  // namespace engine
