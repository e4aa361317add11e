/*
 * Shows the current song's title with a note icon placed just left of it. Build creates the row,
 * with an optional plate and tap button behind the text; OnCreate and later refreshes go through
 * OnUpdateData, which reads the title from the song controller and moves the icon to fit.
 */
#include "screens/DisplaySong.h"

#include <algorithm>

#include "application/Controller.h"
#include "application/Environment.h"
#include "engine/Components.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "gameplay/ControllerSongs.h"
#include "screens/UiKit.h"

DisplaySong* DisplaySong::Build(engine::Scene& scene, engine::GameObject* parent, engine::Vec2 position,
                                int fontSize, engine::Action onTap, const engine::Color* back) {
    engine::GameObject* go = UiKit::MakeRect(scene, parent, "DisplaySong", position, {900, 90});
    auto* display = go->AddComponent<DisplaySong>();
    if (back) UiKit::MakeImage(scene, go, "back", {0, 0}, {900, 120}, *back, "", true);
    if (onTap) {
        UiKit::ButtonStyle style;
        style.face = {0, 0, 0, 0.28f};
        style.shadow = false;
        Button* button = UiKit::MakeButton(scene, go, "tap", {0, 0}, {900, 100}, "", "", style);
        button->autocreate = true;
        button->pointerClick.push_back(std::move(onTap));
    }
    display->icon =
        UiKit::MakeImage(scene, go, "icon", {-400, 0}, {70, 70}, UiKit::Colors::kPink, "UI/music");
    display->fontSize = fontSize;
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
    // The indexes are refreshed before the title is read, so GetCurrentLevel is asked after the
    // environment is up to date.
    if (updateIndexes && controller->environment) controller->environment->UpdateIndexes();
    if (!text || !controller->controllers.songs) return;
    const std::string& title = controller->controllers.songs->GetCurrentLevel().title;
    // The note is measured from the title box's centre at x 40: half the estimated width to the
    // left, then 50 more. At font size 56 a title of size 10 gives 0.33 * 56 * 10 = 184.8, so x is
    // -194.8. Half the 780 box caps the shift at 390, which puts the note at -400 at the furthest,
    // where Build placed it.
    text->SetValue(title);
    // The note sits just before the title (its width estimated from the font's average advance).
    if (icon)
        if (auto* rt = icon->gameObject->GetComponent<engine::RectTransform>())
            rt->anchoredPosition.x =
                40 - std::min(390.0f, 0.33f * float(fontSize) * float(title.size())) - 50;
}
