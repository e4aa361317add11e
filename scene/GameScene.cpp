#include "scene/GameScene.h"

#include <nlohmann/json.hpp>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/DisplayLevelProgress.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "application/SceneParts.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "gameplay/ControllerChallenges.h"
#include "platform/Settings.h"

namespace {

// A catalogue must at least parse; its classes map it at start-up and report members there.
bool CheckCatalogue(const std::string& name, std::string& error) {
    auto text = engine::Resources::LoadText("Json/" + name);
    if (!text) {
        error = "SCENE: [Json/" + name + ".json] is missing";
        return false;
    }
    try {
        auto j = nlohmann::json::parse(*text);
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
    go->AddComponent<engine::RectTransform>()->sizeDelta = {1080, 1920};
    return go;
}

}  // namespace

bool LoadGameData(std::string& error) {
    if (!SceneData::Load(error)) return false;
    for (const char* name : {"structure.songs", "structure.store", "structure.applications"})
        if (!CheckCatalogue(name, error)) return false;
    return true;
}

bool BuildGameScene(engine::Scene& scene, std::string& error) {
    if (!LoadGameData(error)) return false;
    try {
        // The settings object first: its creation hook starts the platform services.
        engine::GameObject* settingsGo = scene.CreateObject("Settings");
        auto* settings = settingsGo->AddComponent<Settings>();
        settings->LoadFromData();

        engine::GameObject* controllerGo = scene.CreateObject("Controller");
        auto* controller = controllerGo->AddComponent<Controller>();
        controller->autocreate = true;
        settings->controller = controller;

        // World: camera, track root, pools, ball, steering (landing with the gameplay classes).
        engine::GameObject* track = scene.CreateObject("Track");
        (void)track;

        engine::GameObject* challengesGo = scene.CreateObject("ControllerChallenges");
        auto* challenges = challengesGo->AddComponent<ControllerChallenges>();
        challenges->autocreate = true;
        controller->controllers.challenges = challenges;

        // Interface.
        engine::GameObject* canvas = BuildCanvas(scene);

        Environment* environment = Environment::Build(scene, nullptr);
        auto shades = Environment::BuildShades(scene, canvas);
        environment->background = shades.first;
        environment->foreground = shades.second;
        Counter* counter = Counter::Build(scene, canvas);

        controller->environment = environment;
        controller->counter = counter;
        environment->controller = controller;
        counter->controller = controller;
        challenges->controller = controller;
        if (counter->displayLevelProgress) counter->displayLevelProgress->controller = controller;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    scene.AwakeAll();
    return true;
}
