#pragma once
// The values set on scene objects (sizes, counts, colours, skins, tuning), read from
// data/scene.json at start. Each class reads its own section with defaults in code, so a designer
// can tune without rebuilding and a missing member never breaks the game.
#include <nlohmann/json.hpp>
#include <string>

class SceneData {
public:
    // Loads <data>/scene.json. A file that does not parse is a broken build: the error names the
    // file and the reason, and the caller refuses to start.
    static bool Load(std::string& error);
    static void LoadFromText(const std::string& text);  // tests
    static const nlohmann::json& Root();
    // The section, or an empty object.
    static const nlohmann::json& Section(const std::string& name);

    // Reads section.member; the default when absent. A member of the wrong type throws
    // std::runtime_error naming the file and the member.
    template <class T>
    static T Value(const std::string& section, const std::string& member, const T& fallback) {
        const auto& s = Section(section);
        auto it = s.find(member);
        if (it == s.end() || it->is_null()) return fallback;
        try {
            return it->template get<T>();
        } catch (const std::exception& e) {
            throw std::runtime_error("SCENE: [scene.json] member \"" + section + "." + member +
                                     "\": " + e.what());
        }
    }
};
