/*
 * Builds the in-run HUD and keeps it in step with the controller's counter. The score is created
 * with the screen, while the best-score line and the completion banner stay out until OnTimeStart
 * and OnComplete create them; OnHide destroys both again, so a new run starts without them. The
 * pause button, an application pause and a loss of focus all end in PauseRun, which pauses the
 * controller, fades the HUD and shows the popup. Most methods accept a missing controller or node
 * and then do less.
 */
#include "screens/Game.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/DisplayLevelProgress.h"
#include "engine/App.h"
#include "framework/Accessibility.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/Pause.h"
#include "screens/UiKit.h"

namespace Screens {

using State = ::Controller::State;

Game* Game::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "Game", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* game = root->AddComponent<Game>();

    game->texts.score = UiKit::Anchored(
        UiKit::MakeText(scene, root, "score", {0, -420}, {1000, 240}, "^1", 200, UiKit::Colors::kWhite),
        UiKit::kTop);
    game->texts.score->SetData(0);
    // The shadow is made first so it is drawn under the text.
    game->texts.timeShadow = UiKit::Anchored(UiKit::MakeText(scene, root, "time.shadow", {0, -575}, {900, 70},
                                                             "BEST ^1", 50, {0.16f, 0.04f, 0.3f, 0.6f}),
                                             UiKit::kTop);
    game->texts.time = UiKit::Anchored(
        UiKit::MakeText(scene, root, "time", {0, -570}, {900, 70}, "BEST ^1", 50, {1, 1, 1, 0.9f}),
        UiKit::kTop);
    // The literals above are the normal sizes. This call puts the large type in place before the
    // first show and records the generation it was made for.
    game->ApplyTextSize();

    UiKit::ButtonStyle style;
    style.face = UiKit::Colors::kPurple;
    style.iconSize = 70;
    game->buttons.pause =
        UiKit::Anchored(UiKit::MakeButton(scene, root, "pause", {100, -100}, {120, 120}, "", "pause", style),
                        UiKit::kTopLeft);
    game->buttons.pause->autocreate = true;
    game->buttons.pause->pointerClick.push_back([game] { game->OnPauseButton(); });

    // Anchored to the top, so kBannerY counts down from the top edge. The banner gets no
    // autocreate here; OnComplete creates it.
    Node* banner =
        UiKit::Anchored(UiKit::MakeNode(scene, root, "complete", {0, kBannerY}, {1000, 300}), UiKit::kTop);
    game->complete.banner = banner;
    // A soft dark pill under the words, so gold reads over the bright plates below.
    UiKit::MakeImage(scene, banner->gameObject, "back", {0, -10}, {880, 330}, {0.16f, 0.04f, 0.3f, 0.45f}, "",
                     true);
    // Each line over a dark copy of itself, so it reads over bright plates and sky.
    auto line = [&](const char* name, float y, int size, const std::string& templ, engine::Color color) {
        // The shadow is made before the text and sits 8 units lower, so it shows as a dark edge
        // beneath. The box is 1.3 times the font size: 195 high for the 150 level line.
        Text* shadow = UiKit::MakeText(scene, banner->gameObject, std::string(name) + ".shadow", {0, y - 8},
                                       {1000, size * 1.3f}, templ, size, {0.16f, 0.04f, 0.3f, 0.55f});
        shadow->autocreate = true;
        Text* text =
            UiKit::MakeText(scene, banner->gameObject, name, {0, y}, {1000, size * 1.3f}, templ, size, color);
        text->autocreate = true;
        return std::make_pair(text, shadow);
    };
    auto level = line("level", 55, 150, "LEVEL ^1", UiKit::Colors::kGold);
    auto word = line("word", -80, 84, "COMPLETE!", UiKit::Colors::kWhite);
    game->complete.level = level.first;
    game->complete.word = word.first;
    // Only the level line keeps its shadow, because its number changes and OnComplete must write
    // it to both copies. The word's shadow has a fixed text.
    game->levelShadow_ = level.second;
    return game;
}

// Storing the generation lets Update and CustomShow call this once per change of the switch. The
// score keeps its place and grows; the best line also moves down by 60 units times the extra size.
// With a factor of 1.25, for instance, the line goes from -570 to -585 and its font from 50 to 62,
// the fraction being cut off.
void Game::ApplyTextSize() {
    textLook_ = Accessibility::Generation();
    // Larger type when asked for; the band below the top holds it.
    const float big = Accessibility::LargeText() ? Accessibility::kLargeText : 1.0f;
    auto size = [](Text* t, engine::Vec2 at, engine::Vec2 box, int font) {
        if (!t || !t->gameObject) return;
        if (auto* rt = t->gameObject->GetComponent<engine::RectTransform>()) {
            rt->anchoredPosition = at;
            rt->sizeDelta = box;
        }
        if (auto* ui = t->gameObject->GetComponent<engine::UIText>()) ui->fontSize = font;
    };
    size(texts.score, {0, -420}, {1000, 240 * big}, static_cast<int>(200 * big));
    size(texts.timeShadow, {0, -575 - 60 * (big - 1)}, {900, 70 * big}, static_cast<int>(50 * big));
    size(texts.time, {0, -570 - 60 * (big - 1)}, {900, 70 * big}, static_cast<int>(50 * big));
}

void Game::Update() {
    Screen::Update();
    if (textLook_ != Accessibility::Generation()) ApplyTextSize();
}

bool Game::CustomShow() {
    if (textLook_ != Accessibility::Generation()) ApplyTextSize();
    if (Text* score = texts.score) {
        // Old tweens are stopped before the scale is set to 0, or one still running could
        // overwrite it. The fade to 1 also brings back a score that OnPause left transparent when
        // the run ended from the pause. Scale and fade are closed into separate sequences so the
        // fade need not wait for the scale.
        score->Create(true);
        score->StopTweens(false);
        Node_Scale::SetScale(score, 0);
        Scale(score, 0.2f, 1);
        Sequence(score);
        Fade(score, 0.2f, 1);
        Sequence(score);
        Spawn(score);
    }
    UpdateData();
    return false;
}

void Game::OnShow() {
    Screen::OnShow();
    engine::App::SetRestFrameRate(0, 0);  // a run keeps the full rate, however still the player
    if (!controller) return;
    // A pause popup still up when a run begins would cover it, so it is detached and destroyed at
    // once instead of being hidden with its animation.
    if (auto* popup = controller->popups.pause; popup && popup->IsCreated()) {
        Node_Misc::SetParent(popup, static_cast<engine::Transform*>(nullptr), false);
        popup->Destroy(true);
    }
}

void Game::OnHide() {
    Screen::OnHide();
    if (texts.time) texts.time->Destroy(true);
    if (texts.timeShadow) texts.timeShadow->Destroy(true);
    if (complete.banner) complete.banner->Destroy(true);
    if (controller && controller->counter && controller->counter->displayLevelProgress)
        controller->counter->displayLevelProgress->Hide();
}

// Reads the level at the moment of the call, so it has to run before the counter moves on: a
// stored level of 4 shows as LEVEL 5. Without a counter the banner says LEVEL 1.
void Game::OnComplete() {
    Node* banner = complete.banner;
    if (!banner) return;
    // The level the counter has just finished, numbered from 1 as the progress bar numbers it.
    const int32_t level = controller && controller->counter ? controller->counter->values.level + 1 : 1;
    for (Text* t : {complete.level, levelShadow_})
        if (t) t->SetData(level);
    banner->Create(true);
    banner->StopTweens(false);
    Node_Color::SetFade(banner, 0);
    Node_Scale::SetScale(banner, 0.4f);
    // The fade ends at 0.2 s and the scale at 0.45 s, so the overshoot of OutBack is seen at full
    // opacity.
    Scale(banner, 0.45f, 1).SetEase(engine::Ease::OutBack);
    Sequence(banner);
    Fade(banner, 0.2f, 1);
    Sequence(banner);
    Spawn(banner);
}

void Game::OnTimeStart() {
    if (!texts.time) return;
    for (Text* t : {texts.time, texts.timeShadow}) {
        if (!t) continue;
        t->Create(true);
        t->StopTweens(false);
        Node_Color::SetFade(t, 0);
        Fade(t, 0.2f, 1);
        Sequence(t);
    }
    // No real best score is -1, so the next SetBest writes the text even when the best equals the
    // one shown in the previous run.
    shownBest_ = -1;
    if (controller && controller->counter) SetBest(controller->counter->values.score.best);
}

// UpdateData comes here on each score update, but the best seldom moves; the two texts are
// rewritten only when the number differs. Both must get the same value or the shadow would show
// another number.
void Game::SetBest(int32_t best) {
    if (best == shownBest_) return;
    shownBest_ = best;
    if (texts.time) texts.time->SetData(best);
    if (texts.timeShadow) texts.timeShadow->SetData(best);
}

// PauseRun passes false because it has already paused the controller under its own source; true
// would pause it again as "popup". The nodes are only faded and stay created, which is what lets
// OnResume find them. A best line that was never created is skipped.
void Game::OnPause(bool action) {
    if (action && controller) controller->PauseFor("popup");
    for (Node* t : {static_cast<Node*>(texts.score), static_cast<Node*>(texts.time),
                    static_cast<Node*>(texts.timeShadow), static_cast<Node*>(buttons.pause)}) {
        if (!t || !t->IsCreated()) continue;
        Fade(t, 0.2f, 0);
        Sequence(t);
    }
}

// Undoes the fades of OnPause on the same four nodes, so a node added to one list belongs in the
// other. It leaves the controller's pause state alone.
void Game::OnResume() {
    for (Node* t : {static_cast<Node*>(texts.score), static_cast<Node*>(texts.time),
                    static_cast<Node*>(texts.timeShadow), static_cast<Node*>(buttons.pause)}) {
        if (!t || !t->IsCreated()) continue;
        Fade(t, 0.2f, 1);
        Sequence(t);
    }
}

void Game::UpdateData() {
    if (!controller || !controller->counter) return;
    if (texts.score) texts.score->SetData(controller->counter->values.score.current);
    // Before OnTimeStart the best line is not created and is left alone; OnTimeStart writes the
    // value itself.
    if (texts.time && texts.time->IsCreated()) SetBest(controller->counter->values.score.best);
}

void Game::OnPauseButton() {
    PauseRun("popup");
}

void Game::OnApplicationPause(bool paused) {
    if (paused) PauseRun("focus");
}

void Game::OnApplicationFocus(bool focused) {
    if (!focused) PauseRun("focus");
}

// Minimising can report both a pause and a lost focus; the IsPause test drops the second call, so
// the popup is not shown twice. Outside State::GAME nothing happens, so losing focus on another
// screen opens no pause popup.
void Game::PauseRun(const char* source) {
    if (!controller || controller->state != State::GAME || controller->IsPause()) return;
    controller->PauseFor(source);
    OnPause(false);
    if (auto* popup = controller->popups.pause) popup->Show();
}

}  // namespace Screens
