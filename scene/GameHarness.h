#pragma once
// Boots the whole game headless in fixed-step mode for integration tests: a temporary profile,
// a fake wall clock, a forced network status and a trace collector. Drive it with frames and
// pointer events in canvas units (1080x1920, origin bottom-left).
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "application/Controller.h"
#include "engine/Scene.h"

class AdProvider;

class GameHarness {
public:
    struct Options {
        uint32_t seed = 1;
        bool online = false;            // network status the game sees
        double wallClock = 1767225600;  // local seconds since 1970 at boot (2026-01-01)
        std::string profileDir;         // empty: a fresh temporary folder
        bool keepProfile = false;       // leave the profile folder behind (boot twice on one profile)
        // The ad provider the game talks to (not owned; e.g. a ScriptedAdProvider). Null: the
        // desktop house ads, which fill after their load delays.
        AdProvider* adProvider = nullptr;
        // Runs after the profile is open and before the scene is built (seed stored keys here).
        std::function<void()> beforeBuild;
        // An offscreen GL context, so Screenshot() can show what a screen looks like.
        bool render = false;
        int width = 540, height = 960;
    };

    GameHarness();
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    bool Boot(uint32_t seed = 1);
    bool Boot(const Options& options);
    const std::string& Error() const { return error_; }

    void RunFrames(int n);
    void RunSeconds(double seconds);
    // Steps frames until `predicate` holds; false when maxSeconds of game time ran out first.
    bool RunUntil(const std::function<bool()>& predicate, double maxSeconds);
    bool RunUntilState(Controller::State state, double maxSeconds);

    // Pointer in canvas units; each call is followed by one frame so the game sees it.
    void Tap(float canvasX, float canvasY);
    void PressAt(float canvasX, float canvasY);
    void DragTo(float canvasX, float canvasY);
    void Release();

    Controller::State State() const;
    Controller* GetController() const;
    engine::Scene& GetScene() { return *scene_; }
    double GameTime() const;  // seconds of game time since boot
    const std::string& ProfileDir() const { return profile_; }

    void SetWallClock(double seconds) { wall_ = seconds; }
    void AdvanceWallClock(double seconds) { wall_ += seconds; }
    void SetOnline(bool online);
    // The game goes to the background (as when the window is minimised) or comes back; a frame runs.
    void SetBackground(bool background);

    // Trace events collected since boot.
    const std::vector<nlohmann::json>& Events() const;
    std::vector<nlohmann::json> Events(std::string_view name) const;
    void ClearEvents();

    static engine::Vec2 CanvasToPixels(float canvasX, float canvasY);
    // Draws the current frame into a PNG (needs Options::render); false when it could not.
    bool Screenshot(const std::string& path);

private:
    void Shutdown();
    std::unique_ptr<engine::Scene> scene_;
    std::string error_;
    std::string profile_;
    bool ownsProfile_ = false;
    bool booted_ = false;
    double wall_ = 0;
    double startTime_ = 0;
    engine::Vec2 last_{0, 0};
};
