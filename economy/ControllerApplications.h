#pragma once
// The cross-promotion list: the maker's other applications from "structure.applications",
// checked row by row. A row whose store id or bundle is not a plain package name (it would end
// up in a web address and in a texture path) or whose name is empty or too long is left out
// with a log line; a file that is missing or does not parse leaves the list empty. Nothing here
// stops the game.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Scene.h"
#include "framework/Entity.h"

class ControllerApplications : public Entity {
public:
    static constexpr std::string_view kCatalogue = "structure.applications";
    static constexpr size_t kMaxRows = 64;
    static constexpr size_t kMaxName = 40;
    static constexpr size_t kMaxId = 150;

    struct Application {
        std::string id;      // store id
        std::string name;    // display name
        std::string bundle;  // package name, also the icon's resource name
    };
    struct Structure {
        std::vector<Application> applications;
    };

    Structure structure;

    static ControllerApplications* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnStart() override;  // loads the packaged list
    // Replaces the list with the rows of `text` that pass the checks; `name` is for the log.
    void LoadFromText(const std::string& text, const std::string& name);
    // A uniformly drawn entry; null when the list is empty.
    const Application* GetApplication();

    // A package name: dot-separated parts of letters, digits and '_', the first part starting
    // with a letter, at least two parts, at most kMaxId characters.
    static bool IsPackageName(std::string_view s);
    // The store page of an application (the settings' store address with its id).
    static std::string StoreLink(const std::string& id);
    // Opens the store page through the URL opener; false when refused.
    static bool OpenApplication(const std::string& id, const std::string& bundle);
};
