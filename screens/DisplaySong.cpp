#include "screens/DisplaySong.h"

#include "application/Controller.h"
#include "application/Environment.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "gameplay/ControllerSongs.h"
#include "screens/UiKit.h"

DisplaySong* DisplaySong::Build(engine::Scene& scene, engine::GameObject* parent, engine::Vec2 position,
                                int fontSize, engine::Action onTap) {
    engine::GameObject* go = UiKit::MakeRect(scene, parent, "DisplaySong", position, {900, 90});
    auto* display = go->AddComponent<DisplaySong>();
    if (onTap) {
        UiKit::ButtonStyle style;
        style.face = {0, 0, 0, 0.28f};
        style.shadow = false;
        Button* button = UiKit::MakeButton(scene, go, "tap", {0, 0}, {900, 100}, "", "", style);
        button->autocreate = true;
        button->pointerClick.push_back(std::move(onTap));
    }
    UiKit::MakeImage(scene, go, "icon", {-400, 0}, {70, 70}, UiKit::Colors::kPink, "UI/music");
    display->text =
        UiKit::MakeText(scene, go, "title", {40, 0}, {780, 90}, "", fontSize, UiKit::Colors::kWhite);
    display->text->autocreate = true;
    return display;
}

void DisplaySong::OnCreate() {
    Node_Scale::SetScale(this, 1);
    OnUpdateData();
}

void DisplaySong::OnUpdateData() {
    if (!controller) return;
    if (controller->environment) controller->environment->UpdateIndexes();
    if (text && controller->controllers.songs)
        text->SetValue(controller->controllers.songs->GetCurrentLevel().title);
}
