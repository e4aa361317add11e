/*
 * One process-wide JSON tree is filled by Load or LoadFromText and read through Root and Section.
 * Until a load succeeds it is an empty object, so lookups end in the callers' defaults.
 */
#include "application/SceneData.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/Json.h"

namespace {
nlohmann::json gRoot = nlohmann::json::object();
const nlohmann::json kEmpty = nlohmann::json::object();
}  // namespace

bool SceneData::Load(std::string& error) {
    auto text = engine::Resources::LoadText("scene");
    if (!text) {
        error = "SCENE: [" + engine::Resources::DataPath() + "/scene.json] is missing";
        return false;
    }
    try {
        gRoot = Json::ParseText(*text, "scene.json");
    } catch (const std::exception& e) {
        error = "SCENE: [" + engine::Resources::DataPath() + "/scene.json] does not parse: " + e.what();
        return false;
    }
    // Text such as [1, 2] parses but holds no sections, so the tree is emptied again before
    // failing.
    if (!gRoot.is_object()) {
        error = "SCENE: [" + engine::Resources::DataPath() + "/scene.json] is not a JSON object";
        gRoot = nlohmann::json::object();
        return false;
    }
    return true;
}

void SceneData::LoadFromText(const std::string& text) {
    gRoot = nlohmann::json::parse(text);
}

const nlohmann::json& SceneData::Root() {
    return gRoot;
}

// The reference points into the shared tree or at kEmpty; a later load invalidates the former.
const nlohmann::json& SceneData::Section(const std::string& name) {
    auto it = gRoot.find(name);
    if (it == gRoot.end() || !it->is_object()) return kEmpty;
    return *it;
}
