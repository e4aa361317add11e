/*
 * Holds one application's id, name and bundle for a tappable tile. Pick fills them from the
 * controller's list, OnCreate turns them into the label and icon, and OnTap opens the application.
 * Pick therefore has to succeed before the tile is created.
 */
#include "screens/DisplayApplication.h"

#include "application/Controller.h"
#include "economy/ControllerApplications.h"
#include "engine/Resources.h"
#include "framework/Text.h"
#include "screens/RewardLook.h"
#include "screens/UiKit.h"

DisplayApplication* DisplayApplication::Build(engine::Scene& scene, engine::GameObject* parent,
                                              engine::Vec2 position) {
    auto* tile = RewardLook::MakeButton<DisplayApplication>(scene, parent, "application", position,
                                                            {170, 210}, {1, 1, 1, 0.16f}, nullptr, false);
    tile->icon = UiKit::MakeImage(scene, tile->gameObject, "icon", {0, 22}, {140, 140}, UiKit::Colors::kWhite,
                                  "", true);
    tile->text =
        UiKit::MakeText(scene, tile->gameObject, "text", {0, -82}, {220, 44}, "", 30, UiKit::Colors::kWhite);
    tile->text->autocreate = true;
    tile->pointerClick.push_back([tile] { tile->OnTap(); });
    return tile;
}

bool DisplayApplication::Pick() {
    ControllerApplications* apps = controller ? controller->controllers.applications : nullptr;
    const ControllerApplications::Application* app = apps ? apps->GetApplication() : nullptr;
    // Leaves the earlier id, name and bundle untouched, so the caller must go by the result.
    if (!app) return false;
    id = app->id;
    name = app->name;
    bundle = app->bundle;
    return true;
}

void DisplayApplication::OnCreate() {
    Button::OnCreate();
    if (text) text->SetValue(name);
    if (icon) {
        // The bundle passed the package-name check, so it names a texture inside the data folder.
        engine::Texture* t = bundle.empty() ? nullptr : engine::Resources::LoadTexture(bundle);
        icon->sprite = t;
        // An image without a sprite would show as a plain block, so a missing icon is made fully
        // transparent and the label stays.
        icon->color = t ? UiKit::Colors::kWhite : engine::Color{1, 1, 1, 0};
    }
}

void DisplayApplication::OnTap() {
    // The id is empty until a Pick has succeeded, and there is nothing to open then.
    if (id.empty()) return;
    ControllerApplications::OpenApplication(id, bundle);
}
