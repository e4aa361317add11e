// Entry point: parses the command line and runs the game (or the engine demo scene).
#include <csignal>
#include <cstdio>
#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/ProfileLock.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "framework/Accessibility.h"
#include "gameplay/SongImporter.h"
#include "platform/Internet.h"
#include "platform/Settings.h"
#include "platform/UrlOpener.h"
#include "scene/Autoplay.h"
#include "scene/CommandLine.h"
#include "scene/DemoScene.h"
#include "scene/GameScene.h"
#include "scene/Replay.h"
#include "scene/Screenshots.h"
#include "screens/Calibrate.h"

namespace {
// Closing the terminal or `kill` ends the loop normally, so the run's numbers are saved.
void OnTerminate(int) {
    // Both signals share this handler, and the work after App::Run in main depends on the loop
    // returning instead of the process dying.
    engine::App::Quit();
}

// The desktop window comes back where the player left it.
constexpr const char* kWindowX = "window.x";
constexpr const char* kWindowY = "window.y";
constexpr const char* kWindowWidth = "window.width";
constexpr const char* kWindowHeight = "window.height";
constexpr const char* kWindowFullscreen = "window.fullscreen";

// Call it after Prefs::Open, since the placement is read from there. The saved width stands for
// the whole record: without it nothing is placed and the window stays as it was opened. The
// position is judged separately by its x key, so that a saved 0 can be told from no position at
// all.
void RestoreWindowPlacement() {
    if (!engine::Window::IsOpen() || !engine::Prefs::HasKey(kWindowWidth)) return;
    engine::Window::Placement p;
    p.width = engine::Prefs::GetInt(kWindowWidth);
    p.height = engine::Prefs::GetInt(kWindowHeight);
    p.hasPosition = engine::Prefs::HasKey(kWindowX);
    p.x = engine::Prefs::GetInt(kWindowX);
    p.y = engine::Prefs::GetInt(kWindowY);
    p.fullscreen = engine::Prefs::GetInt(kWindowFullscreen) == 1;
    engine::Window::Place(p);
}

// This only sets the values, so it has to run before the Prefs::Save at the end of main. With no
// open window there is nothing to read and the earlier placement is kept.
void StoreWindowPlacement() {
    if (!engine::Window::IsOpen()) return;
    const engine::Window::Placement p = engine::Window::CurrentPlacement();
    engine::Prefs::SetInt(kWindowWidth, p.width);
    engine::Prefs::SetInt(kWindowHeight, p.height);
    engine::Prefs::SetInt(kWindowX, p.x);
    engine::Prefs::SetInt(kWindowY, p.y);
    engine::Prefs::SetInt(kWindowFullscreen, p.fullscreen ? 1 : 0);
}
}  // namespace

int main(int argc, char** argv) {
    // Exit codes from here on: 0 for help, 2 for a bad command line or a refused replay, 1 when
    // the profile lock or the game scene cannot be had, 3 when a replay went out of step with its
    // recording, and otherwise what App::Run returned.
    GameOptions options = ParseCommandLine(argc, argv);
    if (options.help) {
        std::fputs(CommandLineHelp(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "tappori: %s\n%s", options.error.c_str(), CommandLineHelp());
        return 2;
    }
    if (options.app.trace) engine::Log::SetQuiet(false);
    engine::Log::SetVerbose(options.verbose);
    const bool replaying = !options.replay.empty();
    if (replaying) {
        // A replay is its own session: its seed, its start time, its store, in fixed step.
        Replay::Data data;
        std::string why;
        if (!Replay::Load(options.replay, data, why)) {
            std::fprintf(stderr, "tappori: replay [%s] refused: %s\n", options.replay.c_str(), why.c_str());
            return 2;
        }
        // These fields replace whatever the command line gave and must be set before App::Init
        // receives the options. They are also read before data is moved into BeginPlayback, after
        // which it must not be used.
        options.app.fixedStep = true;
        options.app.seed = data.seed;
        options.app.seedGiven = true;
        options.app.frames = data.end;
        Replay::BeginPlayback(std::move(data));
    }
    std::signal(SIGTERM, OnTerminate);
    std::signal(SIGINT, OnTerminate);
    options.app.productName = std::string(Settings::kProductName);
    engine::App::Init(options.app);
    // Pages open in the desktop's browser only when someone is looking; otherwise they are recorded.
    UrlOpener::UseSystemOpener(!options.app.headless);
    int rc = 0;
    if (options.demo) {
        engine::Scene scene;
        BuildDemoScene(scene);
        rc = engine::App::Run(scene);
    } else {
        // A replay's store lives in memory: playing it back changes nothing of the player's, so
        // only a real session takes the profile's lock.
        std::string lockError;
        if (!replaying && !engine::ProfileLock::Acquire(engine::Resources::PersistentDataPath(), lockError)) {
            std::fprintf(stderr, "tappori: %s\n", lockError.c_str());
            engine::App::Shutdown();
            return 1;
        }
        engine::Prefs::Open(replaying ? std::string()
                                      : engine::Resources::PersistentDataPath() + "/prefs.db");
        engine::Log::Notice("Tappori: saves in " + engine::Resources::PersistentDataPath() + ", log in " +
                            engine::Resources::LogPath() + "/tappori.log");
        // A size given on the command line wins over the remembered placement, and headless runs
        // and replays leave it alone too.
        if (!options.app.headless && !options.sizeGiven && !replaying) RestoreWindowPlacement();
        if (!options.remoteConfig.empty()) Settings::SetRemoteConfigUrl(options.remoteConfig);
        if (options.app.offline) Internet::ForceOffline(true);
        Accessibility::Reload();
        using A = Accessibility::Switch;
        // A flag can only turn an aid on. One that was not given leaves the switch as Reload set
        // it, so the loop has to come after Reload.
        for (const auto& [on, s] : {std::pair{options.reducedFlashing, A::REDUCED_FLASHING},
                                    {options.reducedMotion, A::REDUCED_MOTION},
                                    {options.highContrast, A::HIGH_CONTRAST},
                                    {options.largeText, A::LARGE_TEXT}})
            if (on) Accessibility::Force(s);
        // Playback and recording exclude each other. A windowed session is recorded even when no
        // output path was given; a headless one is recorded only with a path.
        if (replaying)
            Replay::InstallPlayback();
        else if (!options.record.empty() || !options.app.headless)
            Replay::StartRecording();  // a player's session, so a best score keeps its run
        SongImporter::SetCommandLineFiles(options.imports);
        engine::Scene scene;
        std::string error;
        if (!BuildGameScene(scene, error)) {
            std::fprintf(stderr, "tappori: %s\n", error.c_str());
            ReleaseGameScene();
            engine::App::Shutdown();
            return 1;
        }
        if (options.autoplay || replaying) {
            Autoplay::Options autoplay;
            autoplay.skill = options.skill;
            autoplay.runs = options.runs;
            // The seed is read back from the engine rather than from the local options, so the
            // driver follows the one the running session holds.
            autoplay.seed = engine::App::Options().seed;
            autoplay.drive = !replaying;  // a replay's input plays; the driver only reports the runs
            autoplay.spinFromMenu = true;
            autoplay.visits = true;
            Autoplay::Create(scene, autoplay);
        }
        if (!options.app.screenshotDir.empty())
            Screenshots::Start(options.app.screenshotDir, scene.FindObjectOfType<Controller>(),
                               options.app.fixedStep);
        const bool fixedStep = options.app.fixedStep;
        bool calibrate = options.calibrate;
        // The hook refers to scene and calibrate, which are locals of this block, so it must be
        // removed before the block ends; that happens right after Run. calibrate is captured by
        // reference because the hook clears it, while fixedStep does not change and is copied.
        engine::App::SetFrameHook([&scene, fixedStep, &calibrate] {
            if (fixedStep) WaitForPendingRequests();
            // The calibration request waits, frame by frame, until a controller exists and has
            // reached the menu. The flag drops before the popup is looked up, so it is tried once
            // even if the popup is null.
            if (calibrate && Controller::Instance && Controller::Instance->state == Controller::State::MENU) {
                calibrate = false;
                if (auto* popup = Controller::Instance->popups.calibrate) popup->Show();
            }
            Screenshots::Step(scene);
            Replay::OnFrame();
            Replay::OnPlaybackFrame();
        });
        rc = engine::App::Run(scene);
        engine::App::SetFrameHook(nullptr);
        Screenshots::Stop();
        // The session is written while the recording is still open, hence before StopRecording. A
        // failed write is reported on stderr but does not change the exit code.
        if (!options.record.empty()) {
            std::string why;
            if (Replay::Save(options.record, why))
                engine::Log::Notice("REPLAY: session written to " + options.record);
            else
                std::fprintf(stderr, "tappori: replay [%s] not written: %s\n", options.record.c_str(),
                             why.c_str());
        }
        Replay::StopRecording();
        // A desync replaces the loop's own result, so a script can tell a replay that drifted from
        // one that matched.
        if (replaying && !Replay::Desync().empty()) rc = 3;
        // Quitting mid-run or before the finish screen must not lose the gems and best score won.
        if (Controller::Instance && Controller::Instance->counter) Controller::Instance->counter->Save();
        if (!options.app.headless) StoreWindowPlacement();
        // Saving follows the counter and the window placement so that what they store is included.
        // The scene is released only afterwards, because the counter is reached through
        // Controller::Instance.
        engine::Prefs::Save();
        ReleaseGameScene();
    }
    // The lock goes last, after the store is closed, so another process cannot take the profile
    // while this one still has it open. Demo runs also pass through here, without having opened
    // the store or taken the lock.
    engine::App::Shutdown();
    engine::Prefs::Close();
    engine::ProfileLock::Release();
    return rc;
}
