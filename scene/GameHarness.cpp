/*
 * Puts the engine's process-wide state into a known condition, builds the game scene on it, then
 * steps that scene by hand. Boot must succeed before frames mean anything, and it first tears down
 * the previous run. Pointer, background and timed calls all end in RunFrames, which moves the fake
 * wall clock and the game together. Trace lines flow from the engine's sink into one static list
 * that the Events calls read.
 */
#include "scene/GameHarness.h"

#include <cstdlib>
#include <filesystem>

#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Renderer.h"
#include "engine/Tween.h"
#include "platform/Ad.h"
#include "platform/Internet.h"
#include "platform/RemoteConfig.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Tracker.h"
#include "scene/GameScene.h"

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 540, kHeight = 960;

// One list for the process, because the sink is a plain function without a harness to write to. It
// outlives Shutdown, so events stay readable until the next Boot or ClearEvents.
std::vector<nlohmann::json>& Collected() {
    static std::vector<nlohmann::json> events;
    return events;
}
void CollectTrace(const std::string& line) {
    try {
        Collected().push_back(nlohmann::json::parse(line));
    } catch (const std::exception&) {
        // A line that is not valid JSON is kept as an "unparsed" event, so a test can find it by
        // that name.
        Collected().push_back({{"event", "unparsed"}, {"line", line}});
    }
}
}  // namespace

GameHarness::GameHarness() = default;
GameHarness::~GameHarness() {
    Shutdown();
}

bool GameHarness::Boot(uint32_t seed) {
    Options o;
    o.seed = seed;
    return Boot(o);
}

bool GameHarness::Boot(const Options& options) {
    Shutdown();
    error_.clear();
    // Only a folder made here can be deleted by Shutdown; one named by the caller is kept even
    // when keepProfile is false.
    if (options.profileDir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tappori-harness-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            error_ = "HARNESS: could not make a temporary profile";
            return false;
        }
        profile_ = tmpl;
        ownsProfile_ = !options.keepProfile;
    } else {
        profile_ = options.profileDir;
        std::filesystem::create_directories(profile_);
        ownsProfile_ = false;
    }

    engine::AppOptions app;
    app.headless = true;
    app.fixedStep = true;
    app.productName = std::string(Settings::kProductName);
    app.seed = options.seed;
    app.seedGiven = true;
    app.profileDir = profile_;
    app.trace = true;
    app.offline = false;  // the network status is forced through Internet instead
    app.width = options.width > 0 ? options.width : kWidth;
    app.height = options.height > 0 ? options.height : kHeight;
    app.renderHeadless = options.render;

    // Set before the clock hook goes in, so the first reading already gives the requested time.
    wall_ = options.wallClock;
    engine::Clock::SetWallClock([this] { return wall_; });
    Collected().clear();
    engine::Trace::SetSink(&CollectTrace);
    engine::Log::ClearRecent();
    engine::Input::Reset();
    engine::Physics::Reset();
    engine::Tweens::KillAll();
    RemoteConfig::Reset();
    Tracker::ResetSinks();
    Services::Reset();  // each boot is a new process as far as the game can tell
    engine::App::Init(app);
    engine::Log::SetQuiet(true);
    engine::Prefs::Open(profile_ + "/prefs.db");
    SetOnline(options.online);
    ReleaseGameScene();
    // Has to follow ReleaseGameScene, which clears the ad provider. BuildGameScene then installs
    // the house ads only if none is set.
    if (options.adProvider) Ad::SetProvider(options.adProvider);
    if (options.beforeBuild) options.beforeBuild();

    scene_ = std::make_unique<engine::Scene>();
    // Set before the build, so a scene that fails halfway is still torn down by Shutdown.
    booted_ = true;
    if (!BuildGameScene(*scene_, error_)) return false;
    startTime_ = engine::Clock::time;
    return true;
}

void GameHarness::Shutdown() {
    if (!booted_) return;
    booted_ = false;
    engine::Prefs::Save();
    // Runs while the scene still exists, since the house ad provider lives in it and the ad layer
    // must let go first.
    ReleaseGameScene();
    scene_.reset();
    engine::App::Shutdown();
    engine::Prefs::Close();
    Internet::ClearForcedStatus();
    RemoteConfig::Reset();
    Tracker::ResetSinks();
    engine::Trace::SetSink(nullptr);
    // Drops the lambda that captured this harness.
    engine::Clock::SetWallClock({});
    engine::Log::SetQuiet(false);
    if (ownsProfile_) {
        // The error_code overload keeps a failed delete from throwing, which matters because the
        // destructor comes through here.
        std::error_code ec;
        std::filesystem::remove_all(profile_, ec);
    }
}

void GameHarness::SetBackground(bool background) {
    engine::Window::SetBackground(background);
    RunFrames(1);
}

void GameHarness::SetOnline(bool online) {
    Internet::ForceStatus(online ? Internet::Type::WIFI : Internet::Type::NONE);
}

void GameHarness::RunFrames(int n) {
    if (!scene_) return;
    for (int i = 0; i < n; ++i) {
        // The clock moves first, so the frame sees its own time. Waiting for web requests
        // afterwards takes real time but adds no game time.
        wall_ += kFrame;
        engine::App::Frame(*scene_, kFrame);
        WaitForPendingRequests();
    }
}

void GameHarness::RunSeconds(double seconds) {
    // Rounds to the nearest frame: 0.03 s is 1.8 frames, plus 0.5 gives 2.3, so 2 run.
    RunFrames(static_cast<int>(seconds * 60.0 + 0.5));
}

// Tests before each frame and once after the last, so a condition that already holds costs no
// frame.
bool GameHarness::RunUntil(const std::function<bool()>& predicate, double maxSeconds) {
    const int frames = static_cast<int>(maxSeconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) {
        if (predicate()) return true;
        RunFrames(1);
    }
    return predicate();
}

bool GameHarness::RunUntilState(Controller::State state, double maxSeconds) {
    return RunUntil([this, state] { return State() == state; }, maxSeconds);
}

engine::Vec2 GameHarness::CanvasToPixels(float canvasX, float canvasY) {
    const float w = static_cast<float>(engine::Input::ScreenWidth());
    const float h = static_cast<float>(engine::Input::ScreenHeight());
    // The view is letter-boxed to the design resolution's aspect inside the window.
    const engine::Vec2 design = engine::DesignResolution();
    // Fits the width first, then the height if that is too tall. With a 1080x1920 design in a
    // 960x960 window, vh would be 1706.7, so the view becomes 540x960 with ox = 210. Canvas (0, 0)
    // maps to pixel (210, 960), as y is flipped.
    float vw = w, vh = w * design.y / design.x;
    if (vh > h) {
        vh = h;
        vw = h * design.x / design.y;
    }
    const float ox = (w - vw) * 0.5f, oy = (h - vh) * 0.5f;
    return {ox + canvasX / design.x * vw, oy + (design.y - canvasY) / design.y * vh};
}

bool GameHarness::Screenshot(const std::string& path) {
    if (!scene_ || !engine::App::Rendering()) return false;
    const int w = engine::Window::Width(), h = engine::Window::Height();
    // Draws directly without stepping a frame, so taking a picture does not advance the game.
    engine::Renderer::Render(*scene_, w, h);
    engine::Renderer::Finish();
    std::vector<uint8_t> rgba;
    return engine::Renderer::ReadPixels(w, h, rgba) && engine::Renderer::SavePNG(path, w, h, rgba);
}

void GameHarness::Tap(float canvasX, float canvasY) {
    // Takes two frames, one seeing the press and one the release.
    PressAt(canvasX, canvasY);
    Release();
}

void GameHarness::PressAt(float canvasX, float canvasY) {
    last_ = CanvasToPixels(canvasX, canvasY);
    engine::Input::InjectPointerDown(last_);
    RunFrames(1);
}

void GameHarness::DragTo(float canvasX, float canvasY) {
    last_ = CanvasToPixels(canvasX, canvasY);
    engine::Input::InjectPointerMove(last_);
    RunFrames(1);
}

void GameHarness::Release() {
    // Lifts at the last pressed or dragged position, already in pixels.
    engine::Input::InjectPointerUp(last_);
    RunFrames(1);
}

Controller::State GameHarness::State() const {
    return Controller::Instance ? Controller::Instance->state : Controller::State::NONE;
}

Controller* GameHarness::GetController() const {
    return Controller::Instance;
}

double GameHarness::GameTime() const {
    return engine::Clock::time - startTime_;
}

const std::vector<nlohmann::json>& GameHarness::Events() const {
    return Collected();
}

std::vector<nlohmann::json> GameHarness::Events(std::string_view name) const {
    std::vector<nlohmann::json> out;
    // Returns copies, so the result survives ClearEvents. An event without a name counts as an
    // empty one.
    for (const auto& e : Collected())
        if (e.value("event", std::string()) == name) out.push_back(e);
    return out;
}

void GameHarness::ClearEvents() {
    Collected().clear();
}
