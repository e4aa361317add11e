/*
 * Builds a title, three rows, a corner button and a full-screen blocker, then slides them in and
 * out over a shaded background. CustomShow hangs the popup under the game screen; CustomHide plays
 * the exit and, half a second later, runs OnHide, which detaches it again, and Destroy. Resume,
 * restart and menu hand their real work to Hide as a callback, so the controller moves on after
 * the exit, and restart and menu first cover the screen in white. The controller pointer is shared
 * by all of this and checked for null before it is read.
 */
#include "screens/Pause.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "gameplay/Elements.h"
#include "gameplay/MainCamera.h"
#include "screens/Game.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

namespace Popups {

using State = ::Controller::State;
using engine::Ease;

namespace {
// Every row is built at the origin; its real place is the target CustomShow gives to Entrance.
// Those targets are 180 apart, which leaves 30 between rows 150 high.
Button* Row(engine::Scene& scene, engine::GameObject* parent, const char* name, const char* label,
            const char* icon, engine::Color face) {
    UiKit::ButtonStyle style;
    style.face = face;
    style.fontSize = 70;
    return UiKit::MakeButton(scene, parent, name, {0, 0}, {600, 150}, label, icon, style);
}
}  // namespace

Pause* Pause::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "Pause", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    // Added before the buttons because their click handlers capture this pointer.
    auto* pause = root->AddComponent<Pause>();
    // A press anywhere outside the buttons must not reach the paused play area below.
    engine::GameObject* blocker = UiKit::MakeRect(scene, root, "blocker", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(blocker);
    // Almost invisible on purpose: the visible darkening is the environment background, faded by
    // CustomShow.
    blocker->AddComponent<engine::Image>()->color = {0, 0, 0, 0.01f};
    auto* swallow = blocker->AddComponent<Button>();
    swallow->autocreate = true;
    blocker->AddComponent<engine::Selectable>()->interactable = false;
    swallow->interactable = false;

    pause->texts.title = UiKit::Anchored(
        UiKit::MakeText(scene, root, "title", {0, -300}, {900, 200}, "PAUSED", 150, UiKit::Colors::kWhite),
        UiKit::kTop);
    pause->buttons.resume = Row(scene, root, "resume", "RESUME", "play", UiKit::Colors::kGreen);
    pause->buttons.resume->pointerClick.push_back([pause] { pause->OnClose(); });
    pause->buttons.restart = Row(scene, root, "restart", "RESTART", "restart", UiKit::Colors::kOrange);
    pause->buttons.restart->pointerClick.push_back([pause] { pause->OnRestart(); });
    pause->buttons.menu = Row(scene, root, "menu", "MENU", "home", UiKit::Colors::kBlue);
    pause->buttons.menu->pointerClick.push_back([pause] { pause->OnMenu(); });
    UiKit::ButtonStyle more;
    more.face = UiKit::Colors::kPurple;
    more.iconSize = 70;
    pause->buttons.more =
        UiKit::Anchored(UiKit::MakeButton(scene, root, "more", {100, 100}, {110, 110}, "", "settings", more),
                        UiKit::kTopLeft);
    pause->buttons.more->pointerClick.push_back([pause] { pause->OnMore(); });
    return pause;
}

// Returns true because it has already called Create and OnShow itself.
bool Pause::CustomShow() {
    if (controller && controller->environment)
        UiKit::FadeShade(controller->environment->background, 0.5f, 0.8f);
    Create(true);
    OnShow();
    if (controller && controller->screens.game)
        Node_Misc::SetParent(this, &controller->screens.game->gameObject->transform, false);
    UiKit::Entrance(buttons.resume, {0, -120}, 0, {0, 200});
    UiKit::Entrance(buttons.restart, {0, -300}, 0.1f, {0, 200});
    UiKit::Entrance(buttons.menu, {0, -480}, 0.2f, {0, 200});
    // Hidden without the settings screen; the registry entry is its switch. It comes down into
    // the pause button's place, clear of the level bar beside it.
    if (controller && controller->screens.more) UiKit::Entrance(buttons.more, {100, 100}, 0, {0, -200});
    if (Text* title = texts.title) {
        title->Create(true);
        title->StopTweens(false);
        Node_Color::SetFade(title, 0);
        // The moves are relative, so the start must be set on each show. A show takes the title
        // from -300 to -500 and a hide back to -400 only; without this line the next show would
        // end at -600.
        Node_Position::SetPosition(title, 0, -300);
        // Move and fade are separate sequences, each with its own delay, so they run side by side
        // rather than one after the other.
        Delay(title, 0.1f);
        MoveBy(title, 0.6f, 0, -200).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(title);
        Delay(title, 0.1f);
        Fade(title, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(title);
    }
    return true;
}

// The rows leave in reverse order of their entrance, menu first. The title needs 0.3 s, so it is
// done before the 0.5 s wait on the popup runs out and removes everything.
bool Pause::CustomHide() {
    UiKit::Exit(buttons.resume, 0.2f, {0, -100});
    UiKit::Exit(buttons.restart, 0.1f, {0, -100});
    UiKit::Exit(buttons.menu, 0, {0, -100});
    UiKit::Exit(buttons.more, 0.2f, {0, 100});
    if (Text* title = texts.title; title && title->IsCreated()) {
        title->StopTweens(false);
        Delay(title, 0.1f);
        MoveBy(title, 0.2f, 0, 100).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(title);
        Delay(title, 0.1f);
        Fade(title, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(title);
    }
    if (controller && controller->environment) UiKit::FadeShade(controller->environment->background, 0.5f, 0);
    StopTweens(false);
    Delay(this, 0.5f);
    ::Finish(this, [this] {
        OnHide();
        Destroy(true);
    });
    Sequence(this);
    return true;
}

void Pause::OnHide() {
    Popup::OnHide();
    for (Button* b : {buttons.resume, buttons.restart, buttons.menu, buttons.more})
        if (b) b->Destroy(true);
    // Detaches only while the game screen is still the parent, undoing the SetParent in
    // CustomShow; a popup that hangs elsewhere is left there.
    if (gameObject && gameObject->Parent() && controller && controller->screens.game &&
        gameObject->Parent() == controller->screens.game->gameObject)
        Node_Misc::SetParent(this, static_cast<engine::Transform*>(nullptr), false);
}

// Resume waits in the Hide callback so that play does not go on beneath the sliding buttons.
void Pause::OnClose() {
    Hide([this] {
        if (controller) controller->Resume();
    });
}

void Pause::WhiteOut(engine::Action next) {
    UiKit::WhiteOut(controller && controller->environment ? controller->environment->foreground : nullptr,
                    std::move(next));
}

void Pause::WhiteOutAway() {
    UiKit::WhiteAway(controller && controller->environment ? controller->environment->foreground : nullptr);
}

// The nesting fixes the order: cover in white, hide the popup behind it, then lift the white and
// restart. OnMenu follows the same pattern.
void Pause::OnRestart() {
    WhiteOut([this] {
        Hide([this] {
            WhiteOutAway();
            ScreenServices::RestartToPrepare(controller, {.releaseBall = true, .songs = true});
        });
    });
}

void Pause::OnMenu() {
    WhiteOut([this] {
        Hide([this] {
            WhiteOutAway();
            // toMenu may run after the game screen's own exit, so it captures the controller and
            // not this popup.
            Controller* c = controller;
            if (!c) return;
            ScreenServices::ReleaseBall(c);
            if (c->counter) c->counter->OnTimeFinish();
            auto toMenu = [c] {
                // The menu can be left by a touch on the play area straight into GAME, where a
                // paused controller stages nothing: the run must find it running. Only lift what
                // the pause froze and the menu keeps: a full resume would drop the menu's ball
                // onto the track and fade the song back in behind the menu.
                c->SetPause(false);
                if (c->cameras.main) Node_Pause::Resume(c->cameras.main);
                if (c->elements) c->elements->Resume();
                c->ChangeState(State::MENU);
            };
            // The state changes once the game screen has hidden; with no game screen it changes at
            // once.
            if (c->screens.game)
                c->screens.game->Hide(toMenu);
            else
                toMenu();
        });
    });
}

// Unlike the other handlers this one does not hide the popup; it only asks the controller for the
// state change.
void Pause::OnMore() {
    if (!controller || !controller->screens.more) return;  // hidden without its screen
    controller->ChangeState(State::MORE);
}

}  // namespace Popups
