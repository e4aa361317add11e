#include "scene/GameScene.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "economy/ControllerApplications.h"
#include "economy/ControllerMissions.h"
#include "economy/ControllerStore.h"
#include "economy/UnlockIndex.h"
#include "economy/UnlockRandom.h"
#include "economy/UnlockSkin.h"
#include "engine/App.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Web.h"
#include "framework/Accessibility.h"
#include "framework/Json.h"
#include "framework/Pool.h"
#include "framework/PopupsPopup.h"
#include "framework/ScreensScreen.h"
#include "framework/SoundEffects.h"
#include "framework/Wiring.h"
#include "gameplay/Character.h"
#include "gameplay/Control.h"
#include "gameplay/ControlKeys.h"
#include "gameplay/ControllerChallenges.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/Elements.h"
#include "gameplay/Generator.h"
#include "gameplay/MainCamera.h"
#include "gameplay/SongImporter.h"
#include "gameplay/SongInfo.h"
#include "platform/Ad.h"
#include "platform/ControllerNotifications.h"
#include "platform/LocalNotification.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Share.h"
#include "platform/providers/DesktopNotifications.h"
#include "platform/providers/DesktopShare.h"
#include "platform/providers/HouseAdProvider.h"
#include "platform/providers/LocalGameServices.h"
#include "screens/AdCard.h"
#include "screens/Calibrate.h"
#include "screens/Capture.h"
#include "screens/CurrencyMission.h"
#include "screens/CurrencyPresent.h"
#include "screens/CurrencyPromotion.h"
#include "screens/DisplaySkinElement.h"
#include "screens/DisplaySong.h"
#include "screens/DisplayUserSong.h"
#include "screens/DisplayWheel.h"
#include "screens/Finish.h"
#include "screens/Game.h"
#include "screens/GemBurst.h"
#include "screens/Leaderboard.h"
#include "screens/Menu.h"
#include "screens/More.h"
#include "screens/Pause.h"
#include "screens/Prepare.h"
#include "screens/Process.h"
#include "screens/Promotion.h"
#include "screens/RateUs.h"
#include "screens/Rent.h"
#include "screens/Revive.h"
#include "screens/Store.h"
#include "screens/UiKit.h"
#include "screens/Wheel.h"

namespace {

constexpr int kSharePictureWidth = 540, kSharePictureHeight = 960;

// A catalogue must at least parse; its classes map it at start-up and report members there.
bool CheckCatalogue(const std::string& name, std::string& error) {
    auto text = engine::Resources::LoadText("Json/" + name);
    if (!text) {
        error = "SCENE: [Json/" + name + ".json] is missing";
        return false;
    }
    try {
        auto j = Json::ParseText(*text, "Json/" + name + ".json");
        if (!j.is_object()) {
            error = "SCENE: [Json/" + name + ".json] is not a JSON object";
            return false;
        }
    } catch (const std::exception& e) {
        error = "SCENE: [Json/" + name + ".json] does not parse: " + e.what();
        return false;
    }
    return true;
}

engine::GameObject* BuildCanvas(engine::Scene& scene) {
    engine::GameObject* go = scene.CreateObject("Canvas");
    go->AddComponent<engine::Canvas>();
    go->AddComponent<engine::RectTransform>()->sizeDelta = engine::DesignResolution();
    return go;
}

// The desktop services behind the game's wrappers. They outlive a scene; the scene's parts they
// call into (the leaderboard view) are detached when it goes.
struct ServiceParts {
    std::unique_ptr<LocalGameServices> services;
    std::unique_ptr<DesktopShare> share;
    std::unique_ptr<NotificationProvider> notifications;
};
ServiceParts gShare;

// The share picture's camera: off until a capture turns it on for one render.
Node* BuildShareCamera(engine::Scene& scene) {
    engine::GameObject* go = scene.CreateObject("ShareCamera");
    go->AddComponent<engine::Camera>();
    go->AddComponent<engine::GradientBackground>();
    return go->AddComponent<Node>();
}

void BuildServices(engine::Scene&, Controller*, Popups::Leaderboard* leaderboard) {
    if (!gShare.services) gShare.services = std::make_unique<LocalGameServices>();
    gShare.services->SetView([leaderboard](const std::string& board) { leaderboard->Open(board); });
    Services::SetProvider(gShare.services.get());
    if (!gShare.share) gShare.share = std::make_unique<DesktopShare>();
    Share::SetProvider(gShare.share.get());
    Share::InstallHooks();
    // Headless runs and tests never talk to the desktop's notification service.
    if (!LocalNotification::GetProvider()) {
        if (engine::App::Options().headless)
            gShare.notifications = std::make_unique<RecordingNotifications>();
        else
            gShare.notifications = std::make_unique<DesktopNotifications>();
        LocalNotification::SetProvider(gShare.notifications.get());
    }
    LocalNotification::InstallHooks();
}

// The reward popups and the pools of their gems and the wheel's sparkles.
void BuildRewardPopups(engine::Scene& scene, engine::GameObject* canvas, Controller* controller) {
    Pool* gems = controller->elements ? controller->elements->currency : nullptr;
    if (gems && !gems->reference) gems->reference = GemBurst::Prefab;
    if (Pool* sparkles = controller->elements ? controller->elements->wheelParticle : nullptr) {
        if (!sparkles->reference) sparkles->reference = WheelParticle::Prefab;
        if (auto* wheel = dynamic_cast<Screens::Wheel*>(controller->screens.wheel); wheel && wheel->wheel)
            wheel->wheel->particles = sparkles;
    }
    auto* mission = Popups::CurrencyMission::Build(scene, canvas);
    auto* present = Popups::CurrencyPresent::Build(scene, canvas);
    auto* promotion = Popups::CurrencyPromotion::Build(scene, canvas);
    for (Popups::CurrencyPopup* p :
         {static_cast<Popups::CurrencyPopup*>(mission), static_cast<Popups::CurrencyPopup*>(present),
          static_cast<Popups::CurrencyPopup*>(promotion)})
        p->gems = gems;
    controller->popups.currency.mission = mission;
    controller->popups.currency.present = present;
    controller->popups.currency.promotion = promotion;
}

}  // namespace

void WaitForPendingRequests(double maxSeconds) {
    const auto start = std::chrono::steady_clock::now();
    while (engine::Web::Pending() > 0) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > maxSeconds) {
            engine::Log::Warning("SCENE: web requests still pending after " + std::to_string(maxSeconds) +
                                 " s, running on");
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

bool LoadGameData(std::string& error) {
    if (!SceneData::Load(error)) return false;
    SoundEffects::Load(SceneData::Section("sounds"));
    // The cross-promotion list is not among them: a damaged one only leaves its tile empty.
    if (!CheckCatalogue("structure.songs", error) || !CheckCatalogue("structure.store", error)) return false;
    // The first song is loaded before anything could report a bad row, and the game cannot start
    // without one: the packaged catalogue must map and hold a playable song.
    return ControllerSongs::CheckPackagedCatalogue(error);
}

bool BuildGameScene(engine::Scene& scene, std::string& error) {
    if (!LoadGameData(error)) return false;
    Accessibility::Reload();  // this profile's switches
    Accessibility::Apply();
    try {
        // The settings object first: its creation hook starts the platform services.
        engine::GameObject* settingsGo = scene.CreateObject("Settings");
        auto* settings = settingsGo->AddComponent<Settings>();
        settings->LoadFromData();
        engine::SetDesignResolution({settings->designResolutionWidth, settings->designResolutionHeight});
        // The ad provider is in place before the settings object connects the ad layer (in
        // AwakeAll); tests install a scripted one before building.
        if (!Ad::GetProvider()) Ad::SetProvider(HouseAdProvider::Build(scene, nullptr));
        Ad::InstallHooks();

        engine::GameObject* controllerGo = scene.CreateObject("Controller");
        auto* controller = controllerGo->AddComponent<Controller>();
        controller->autocreate = true;
        Ad::SetController(controller);

        // World: camera, track root, pools, track builder, ball.
        controller->cameras.main = MainCamera::Build(scene, nullptr);
        controller->cameras.share = BuildShareCamera(scene);
        if (engine::App::Rendering()) {
            controller->sharePictureWidth = kSharePictureWidth;
            controller->sharePictureHeight = kSharePictureHeight;
        }
        engine::GameObject* trackGo = scene.CreateObject("Track");
        auto* track = trackGo->AddComponent<Node>();
        track->autocreate = true;
        controller->elements = Elements::Build(scene, trackGo);
        controller->generator = Generator::Build(scene, nullptr);
        controller->character = Character::Build(scene, nullptr);

        // Logic: level layouts and songs.
        engine::GameObject* challengesGo = scene.CreateObject("ControllerChallenges");
        auto* challenges = challengesGo->AddComponent<ControllerChallenges>();
        challenges->autocreate = true;
        controller->controllers.challenges = challenges;
        controller->controllers.songs = ControllerSongs::Build(scene, nullptr);
        controller->controllers.importer = SongImporter::Build(scene, nullptr);
        controller->controllers.store = ControllerStore::Build(scene, nullptr);
        controller->controllers.mission = ControllerMissions::Build(scene, nullptr);
        controller->controllers.applications = ControllerApplications::Build(scene, nullptr);

        // Interface, back to front: play area, shades, counter, notices, screens, popups.
        engine::GameObject* canvas = BuildCanvas(scene);
        controller->control = Control::Build(scene, nullptr);
        Control::BuildPlayArea(scene, canvas, controller->control);
        ControlKeys::Build(scene, nullptr);
        Environment* environment = Environment::Build(scene, nullptr);
        auto shades = Environment::BuildShades(scene, canvas);
        environment->background = shades.first;
        environment->foreground = shades.second;
        environment->parent = track;
        environment->control = controller->control;
        controller->environment = environment;
        controller->counter = Counter::Build(scene, canvas);
        controller->controllers.notifications = ControllerNotifications::Build(scene, canvas);
        controller->screens.menu = Screens::Menu::Build(scene, canvas);
        controller->screens.prepare = Screens::Prepare::Build(scene, canvas);
        controller->screens.game = Screens::Game::Build(scene, canvas);
        controller->screens.finish = Screens::Finish::Build(scene, canvas);
        controller->screens.revive = Screens::Revive::Build(scene, canvas);
        controller->screens.wheel = Screens::Wheel::Build(scene, canvas);
        controller->screens.promotion = Screens::Promotion::Build(scene, canvas);
        controller->screens.store = Screens::Store::Build(scene, canvas);
        DisplayUserSong::AddSection(dynamic_cast<Screens::Store*>(controller->screens.store), controller);
        {
            Screens::Menu* menu = controller->screens.menu;
            menu->song = UiKit::Anchored(
                DisplaySong::Build(scene, menu->gameObject, {0, -510}, 56, [menu] { menu->OnSong(); }),
                UiKit::kTop);
            Screens::Finish* finish = controller->screens.finish;
            finish->displaySong =
                UiKit::Anchored(DisplaySong::Build(scene, finish->gameObject, {0, -740}, 52), UiKit::kTop);
        }
        // The plate-progression card sits over the finish screen.
        controller->counter->skin = DisplaySkinElement::Build(scene, canvas, controller);
        auto* more = Screens::More::Build(scene, canvas);
        controller->screens.more = more;
        controller->screens.capture = Screens::Capture::Build(scene, canvas);
        controller->popups.pause = Popups::Pause::Build(scene, canvas);
        BuildRewardPopups(scene, canvas, controller);
        controller->screens.rent = Screens::Rent::Build(scene, canvas);
        // The unlock popups cover every screen and the popups that may open them.
        controller->popups.unlock.index = Popups::UnlockIndex::Build(scene, canvas);
        controller->popups.unlock.random = Popups::UnlockRandom::Build(scene, canvas);
        controller->popups.unlock.skin = Popups::UnlockSkin::Build(scene, canvas);
        controller->popups.rate = Popups::RateUs::Build(scene, canvas);
        auto* leaderboard = Popups::Leaderboard::Build(scene, canvas);
        controller->popups.process = Popups::Process::Build(scene, canvas);
        controller->popups.calibrate = Popups::Calibrate::Build(scene, canvas);
        BuildServices(scene, controller, leaderboard);

        // The house ads draw over everything. Without a picture nobody could close a card, so
        // unseen runs go without the view and each card closes itself when its count-down ends.
        if (auto* house = dynamic_cast<HouseAdProvider*>(Ad::GetProvider());
            house && engine::App::Rendering())
            house->SetView(AdCard::Build(scene, canvas));

        // Every scene class reaches the others through the one controller.
        for (engine::Behaviour* b : scene.Behaviours()) WireController(b, controller);
        settings->controller = controller;
        scene.AwakeAll();  // creation hooks read their scene data too
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

void ReleaseGameScene() {
    Services::SetProvider(nullptr);
    if (auto* local = gShare.services.get()) local->SetView(nullptr);
    Share::SetProvider(nullptr);
    Share::Reset();
    LocalNotification::SetProvider(nullptr);
    gShare.notifications.reset();
    // The provider lives in the scene; the ad layer must not call it once the scene is gone.
    Ad::Reset();
    Ad::SetProvider(nullptr);
    Ad::SetController(nullptr);
}
