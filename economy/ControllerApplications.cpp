/*
 * Turns a packaged JSON list into checked entries and hands out one of them at random. OnStart
 * loads the text and passes it to LoadFromText, which empties the list before anything can fail
 * and then appends only rows that pass the checks, so a bad file ends in an empty list and not in
 * stale rows. OpenApplication repeats the package-name check, because it takes plain strings that
 * need not come from the list.
 */
#include "economy/ControllerApplications.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/Math.h"
#include "platform/Settings.h"
#include "platform/UrlOpener.h"

ControllerApplications* ControllerApplications::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("ControllerApplications", parent);
    return go->AddComponent<ControllerApplications>();
}

void ControllerApplications::OnStart() {
    const std::string name(kCatalogue);
    auto text = engine::Resources::LoadText("Json/" + name);
    if (!text) {
        engine::Log::Warning("APPLICATIONS: [Json/" + name + ".json] is missing; no cross-promotion");
        structure.applications.clear();
        return;
    }
    LoadFromText(*text, name);
}

bool ControllerApplications::IsPackageName(std::string_view s) {
    if (s.empty() || s.size() > kMaxId) return false;
    int parts = 1;
    // True at the start and right after a dot, when the current part has no character yet. "a..b"
    // fails at its second dot, and "com.a." fails at the final return.
    bool partStart = true;
    for (size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const bool digit = ch >= '0' && ch <= '9';
        if (ch == '.') {
            if (partStart) return false;  // empty part
            partStart = true;
            ++parts;
            continue;
        }
        if (!letter && !digit && ch != '_') return false;
        // Only the first character of the whole name must be a letter: "a.1b" passes, "1a.b" does
        // not.
        if (i == 0 && !letter) return false;
        partStart = false;
    }
    return !partStart && parts >= 2;
}

namespace {
bool IsDisplayName(const std::string& s) {
    if (s.empty() || s.size() > ControllerApplications::kMaxName) return false;
    // Read as unsigned, so UTF-8 bytes from 0x80 up do not turn negative and fall below 0x20. The
    // size limit counts bytes: 21 two-byte letters are already too long.
    for (unsigned char ch : s)
        if (ch < 0x20 || ch == 0x7f) return false;
    return true;
}
}  // namespace

void ControllerApplications::LoadFromText(const std::string& text, const std::string& name) {
    structure.applications.clear();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        engine::Log::Warning("APPLICATIONS: [" + name + "] does not parse; no cross-promotion (" + e.what() +
                             ")");
        return;
    }
    // A root that is not an object yields end(), so the next test covers both a wrong root and a
    // missing member.
    const auto it = j.is_object() ? j.find("applications") : j.end();
    if (it == j.end() || !it->is_array()) {
        engine::Log::Warning("APPLICATIONS: [" + name +
                             "] has no array \"applications\"; no cross-promotion");
        return;
    }
    size_t row = 0;
    for (const auto& entry : *it) {
        // Counts entries of the file from 0, rejected ones included, so the log names the row in
        // the JSON and not a place in the list.
        const std::string where = "APPLICATIONS: [" + name + "] row " + std::to_string(row++);
        // The limit applies to accepted rows; rejected ones use up no room.
        if (structure.applications.size() >= kMaxRows) {
            engine::Log::Warning(where + " and later ones left out: at most " + std::to_string(kMaxRows) +
                                 " rows");
            break;
        }
        // A missing or non-string member becomes an empty string, which the checks below reject,
        // so a malformed row costs a log line and not an exception.
        auto textOf = [&entry](const char* member) {
            const auto m = entry.is_object() ? entry.find(member) : entry.end();
            return m != entry.end() && m->is_string() ? m->get<std::string>() : std::string();
        };
        Application app{textOf("id"), textOf("name"), textOf("bundle")};
        if (!IsPackageName(app.id) || !IsPackageName(app.bundle)) {
            engine::Log::Warning(where + " left out: its id and bundle must be package names");
            continue;
        }
        if (!IsDisplayName(app.name)) {
            engine::Log::Warning(where + " left out: its name must be 1 to " + std::to_string(kMaxName) +
                                 " printable characters");
            continue;
        }
        structure.applications.push_back(std::move(app));
    }
}

// The pointer leads into the list itself and must not be kept across a LoadFromText call, which
// clears it.
const ControllerApplications::Application* ControllerApplications::GetApplication() {
    const auto& list = structure.applications;
    // Also keeps the upper bound of the draw below from becoming -1.
    if (list.empty()) return nullptr;
    return &list[static_cast<size_t>(Math::Random(0, static_cast<int>(list.size()) - 1))];
}

std::string ControllerApplications::StoreLink(const std::string& id) {
    return Settings::GetStoreLinkFor(id);
}

bool ControllerApplications::OpenApplication(const std::string& id, const std::string& bundle) {
    if (!IsPackageName(id) || !IsPackageName(bundle)) {
        engine::Log::Warning("APPLICATIONS: refusing to open an application with a malformed id");
        return false;
    }
    return UrlOpener::OpenURL(StoreLink(id));
}
