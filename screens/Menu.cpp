#include "screens/Menu.h"

#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "platform/Media.h"
#include "screens/ButtonsWheel.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

namespace Screens {

using State = ::Controller::State;
using UiKit::Colors::kWhite;

namespace {
constexpr engine::Color kBadgeRed{1, 0, 0, 1};
// Left alone, the menu moves only its background hop and badge: half the frames do for those, and
// the first touch, key or window event brings the full rate back.
constexpr int kRestFrameRate = 30;
constexpr double kRestAfterSeconds = 2.0;

Button* SocialButton(engine::Scene& scene, engine::GameObject* parent, const char* name, engine::Vec2 pos,
                     engine::Color face) {
    UiKit::ButtonStyle style;
    style.face = face;
    // The network's drawn icon, named as the button.
    Button* b = UiKit::MakeButton(scene, parent, name, pos, {130, 130}, "", name, style);
    b->autocreate = true;
    return b;
}
}  // namespace

Menu* Menu::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "Menu", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* menu = root->AddComponent<Menu>();

    // Title: the game's name over a small strap line, dropped in from the top.
    Node* name = UiKit::Anchored(UiKit::MakeNode(scene, root, "name", {0, 0}, {1000, 320}), UiKit::kTop);
    UiKit::MakeText(scene, name->gameObject, "shadow", {6, 30}, {1000, 220}, "TAPPORI", 190,
                    {0.1f, 0.05f, 0.25f, 0.45f})
        ->autocreate = true;
    UiKit::MakeText(scene, name->gameObject, "title", {0, 40}, {1000, 220}, "TAPPORI", 190, kWhite)
        ->autocreate = true;
    UiKit::MakeText(scene, name->gameObject, "strap", {0, -110}, {1000, 70}, "HOP TO THE BEAT", 52,
                    {1, 0.86f, 0.35f, 1})
        ->autocreate = true;
    menu->name = name;

    // Best score: a crown and the number on a dark pill under the top edge.
    Node* score = UiKit::Anchored(
        UiKit::MakePanel(scene, root, "score", {50, 0}, {290, 110}, {0, 0, 0, 0.3f}, true, false),
        UiKit::kTop);
    UiKit::MakeImage(scene, score->gameObject, "crown", {-95, 4}, {80, 80}, UiKit::Colors::kGold, "UI/crown");
    menu->bestText = UiKit::MakeText(scene, score->gameObject, "best", {40, 0}, {200, 100}, "^1", 72,
                                     UiKit::Colors::kGold);
    menu->bestText->autocreate = true;
    menu->score = score;

    // Play: the big green button under the ball, with the hint under it. The band between the
    // two (around y 672) stays free: a touch there is a touch on the play area.
    UiKit::ButtonStyle play;
    play.face = UiKit::Colors::kGreen;
    play.fontSize = 96;
    menu->playButton = UiKit::MakeButton(scene, root, "play", {0, -120}, {560, 200}, "PLAY", "play", play);
    menu->playButton->autocreate = true;
    menu->playButton->pointerClick.push_back([menu] { menu->OnStartButton(); });
    UiKit::MakeText(scene, root, "hint", {0, -290}, {900, 70}, "OR TAP ANYWHERE", 44, {1, 1, 1, 0.75f})
        ->autocreate = true;

    // Store, settings and rate in a row; the store carries the badge.
    auto square = [&](const char* n, float x, const char* icon, engine::Color face) {
        UiKit::ButtonStyle st;
        st.face = face;
        st.iconSize = 110;
        Button* b = UiKit::MakeButton(scene, root, n, {x, -500}, {180, 180}, "", icon, st);
        b->autocreate = true;
        return b;
    };
    menu->storeButton = square("store", -260, "store", UiKit::Colors::kBlue);
    menu->storeButton->pointerClick.push_back([menu] { menu->OnStore(0); });
    menu->moreButton = square("more", 0, "settings", UiKit::Colors::kPurple);
    menu->moreButton->pointerClick.push_back([menu] { menu->OnMore(); });
    menu->rateButton = square("rate", 260, "star", UiKit::Colors::kPink);
    menu->rateButton->pointerClick.push_back([menu] { menu->OnRate(); });

    Node* update = UiKit::MakeNode(scene, menu->storeButton->gameObject, "update", {70, 70}, {64, 64});
    auto* badge = update->gameObject->AddComponent<engine::Image>();
    badge->color = kBadgeRed;
    badge->rounded = true;
    badge->raycastTarget = false;
    UiKit::MakeText(scene, update->gameObject, "mark", {0, 0}, {64, 64}, "!", 50, kWhite)->autocreate = true;
    menu->update = update;

    menu->facebookButton = SocialButton(scene, root, "facebook", {-200, -730}, UiKit::Colors::kFacebook);
    menu->facebookButton->pointerClick.push_back([menu] { menu->OnFacebook(); });
    menu->twitterButton = SocialButton(scene, root, "twitter", {0, -730}, UiKit::Colors::kTwitter);
    menu->twitterButton->pointerClick.push_back([menu] { menu->OnTwitter(); });
    menu->instagramButton = SocialButton(scene, root, "instagram", {200, -730}, UiKit::Colors::kInstagram);
    menu->instagramButton->pointerClick.push_back([menu] { menu->OnInstagram(); });

    // The wheel's entry beside the play button, clear of the title and of the touch band.
    auto* wheel = ::Buttons::Wheel::Build(scene, root, {410, -120}, {150, 150}, "SPIN");
    wheel->open = [menu] { menu->OnWheel(); };
    menu->wheelButton = wheel;
    return menu;
}

bool Menu::CustomShow() {
    if (controller && controller->environment)
        UiKit::FadeShade(controller->environment->background, 0.5f, 0.8f);
    Create(true);
    OnShow();
    if (bestText)
        bestText->SetData(controller && controller->counter ? controller->counter->values.score.best : 0);
    UiKit::Entrance(name, {0, 0}, 0.1f, {0, -300});
    UiKit::Entrance(score, {50, 0}, 0, {0, -100});
    if (auto* wheel = dynamic_cast<::Buttons::Wheel*>(wheelButton);
        wheel && controller && controller->screens.wheel) {
        wheel->controller = controller;
        UiKit::Entrance(wheel, {410, -220}, 0.1f, {0, 100});
    }
    // A button whose screen the scene lacks is hidden; the registry entry is its switch.
    if (moreButton && moreButton->gameObject)
        moreButton->gameObject->SetActive(controller && controller->screens.more);
    if (song) song->Create(true);
    return true;
}

void Menu::OnShow() {
    Screen::OnShow();
    engine::App::SetRestFrameRate(kRestFrameRate, kRestAfterSeconds);
    if (!Storage::GetBool(kUpdateStoreKey)) ShowUpdateBadge(update);
}

void Menu::ShowUpdateBadge(Node* update) {
    if (!update) return;
    update->Create(true);
    update->StopTweens(false);
    Node_Scale::SetScale(update, 0);
    Node_Color::SetColor(update, kBadgeRed);
    Delay(update, 0.5f);
    Scale(update, 0.2f, 1);
    ::Finish(update, [update] {
        // Two endless loops side by side: a triple pulse and a triple flash, then a rest.
        for (int i = 0; i < 3; ++i) {
            Scale(update, 0.1f, 1.1f);
            Scale(update, 0.1f, 1);
        }
        Delay(update, 2);
        Loops(update);
        Sequence(update);
        for (int i = 0; i < 3; ++i) {
            Color(update, 0.1f, engine::Color::White());
            Color(update, 0.1f, kBadgeRed);
        }
        Delay(update, 2);
        Loops(update);
        Sequence(update);
    });
    Sequence(update);
}

void Menu::OnHide() {
    Screen::OnHide();
    engine::App::SetRestFrameRate(0, 0);
    if (score) score->Destroy(true);
    if (song) song->Destroy(true);
    if (update) update->Destroy(true);
    if (wheelButton) wheelButton->Destroy(true);
}

void Menu::OnStartButton() {
    Hide([this] {
        if (controller) controller->ChangeState(State::PREPARE);
    });
}

void Menu::OnStore(int32_t index) {
    if (!controller || !controller->screens.store) return;
    Hide([this, index] {
        if (index != 0) {
            Storage::SetInt(kTabIndexKey, index);
            Storage::Save();
        }
        controller->ChangeState(State::STORE);
    });
}

void Menu::OnSong() {
    OnStore(2);
}

void Menu::OnMore() {
    if (!controller || !controller->screens.more) return;  // hidden without its screen
    Hide([this] { controller->ChangeState(State::MORE); });
}

void Menu::OnWheel() {
    if (!controller || !controller->screens.wheel) return;
    Hide([this] { controller->ChangeState(State::WHEEL); });
}

void Menu::OnRate() {
    Media::OpenReview();
}
void Menu::OnFacebook() {
    Media::OpenPublisherFacebook();
}
void Menu::OnTwitter() {
    Media::OpenPublisherTwitter();
}
void Menu::OnInstagram() {
    Media::OpenPublisherInstagram();
}

}  // namespace Screens
