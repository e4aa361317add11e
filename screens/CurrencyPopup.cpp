/*
 * Builds and animates the parts common to the reward popups. A derived popup calls BuildLook once
 * while it is being built, then Enter at each showing, which puts every part back to its starting
 * look before tweening it. RevealReward and PlayPayment are separate steps, so that each popup
 * sets its own timing, and neither changes the player's balance. CustomHide is the common exit and
 * cancels whatever is still waiting on the popup itself.
 */
#include "screens/CurrencyPopup.h"

#include "engine/Resources.h"
#include "framework/Accessibility.h"
#include "framework/Math.h"
#include "framework/NodeAccess.h"
#include "framework/Sound.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/GemBurst.h"
#include "screens/UiKit.h"

namespace Popups {

using engine::Ease;

void CurrencyPopup::BuildLook(engine::Scene& scene, engine::GameObject* root, CurrencyPopup* popup,
                              float boxY, float rewardY) {
    engine::GameObject* bg = scene.CreateObject("background", root);
    UiKit::AddRect(bg, {0.5f, 0.5f}, {0, 0}, {0, 0});
    UiKit::Stretch(bg);
    auto* shade = bg->AddComponent<engine::Image>();
    shade->color = kSettled;
    shade->raycastTarget = true;  // nothing underneath reacts while the reward shows
    popup->background = bg->AddComponent<Node>();
    popup->background->autocreate = true;
    // The gem burst parents its gems here: room for them now rather than at the first reward.
    bg->transform.children.reserve(GemBurst::kCount + 8);
    // Done while building, like the reserve above, to keep this work out of the first reward's
    // animation.
    GemBurst::Warm();

    popup->decoration1 = UiKit::MakeNode(scene, root, "decoration1", {0, boxY}, {1000, 1000});
    auto* rays = popup->decoration1->gameObject->AddComponent<engine::Image>();
    rays->sprite = engine::Resources::LoadTexture("UI/star");
    rays->color = {1, 0.86f, 0.35f, 1};
    rays->raycastTarget = false;
    popup->decoration1->autocreate = true;

    popup->decoration2 = UiKit::MakeNode(scene, root, "decoration2", {0, boxY}, {380, 380});
    auto* box = popup->decoration2->gameObject->AddComponent<engine::Image>();
    box->color = UiKit::Colors::kWhite;
    box->raycastTarget = false;
    popup->decoration2->autocreate = true;

    popup->currency =
        UiKit::MakePanel(scene, root, "currency", {0, rewardY}, {520, 170}, {0, 0, 0, 0.35f}, true, false);
    popup->currency->autocreate = true;
    UiKit::MakeImage(scene, popup->currency->gameObject, "gem", {-170, 0}, {120, 120}, {0.35f, 0.85f, 1, 1},
                     "UI/gem");
    popup->text = UiKit::MakeText(scene, popup->currency->gameObject, "text", {50, 0}, {340, 160}, "+^1", 110,
                                  UiKit::Colors::kWhite);
    popup->text->autocreate = true;

    auto* sound = root->AddComponent<engine::AudioSource>();
    sound->clip = engine::AudioClip::Tone(990, 0.25f, 0.3f, "reward");
    popup->audio.action = sound;
}

void CurrencyPopup::OnStart() {
    Popup::OnStart();
    if (!decoration2) return;
    // A draw of 3 loads "present.3". Enter leaves the sprite alone, so showing the popup again by
    // itself does not change the box.
    if (auto* image = decoration2->gameObject->GetComponent<engine::Image>())
        image->sprite = engine::Resources::LoadTexture("present." + std::to_string(Math::Random(1, 6)));
}

void CurrencyPopup::Enter(bool revealLater) {
    // Clears chains left from an earlier showing or an exit still under way; otherwise they would
    // pull against the new ones.
    StopTweens(false);
    Node_Color::SetFade(this, 1);
    if (background) {
        background->Create(true);
        background->StopTweens(false);
        // Also undoes the fade to 0 left by CustomHide. White holds for 0.05 s, then takes 0.3 s
        // to reach kSettled, so the screen is dark at 0.35 s.
        Node_Color::SetColor(background, engine::Color::White());
        Delay(background, 0.05f);
        Color(background, 0.3f, kSettled);
        Sequence(background);
    }
    if (Node* rays = decoration1) {
        rays->Create(true);
        rays->StopTweens(false);
        Node_Color::SetFade(rays, 0);
        Node_Scale::SetScale(rays, 0);
        Node_Rotation::SetRotation(rays, 0);
        Delay(rays, 0.3f);
        // The rays stop at 0.4 opacity, so they stay fainter than the box. The scale is a chain of
        // its own with the same delay, which makes both run together.
        Fade(rays, 0.6f, 0.4f);
        Sequence(rays);
        Delay(rays, 0.3f);
        Scale(rays, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(rays);
        if (!Accessibility::ReducedMotion()) {
            // Incremental loops go on from where the last one ended: 10, 20, 30 and so on, instead
            // of jumping back to 0. With reduced motion the rays still appear but do not turn.
            RotateBy(rays, 1, 10);
            Loops(rays, engine::LoopType::Incremental);
            Sequence(rays);
        }
    }
    if (Node* box = decoration2) {
        box->Create(true);
        box->StopTweens(false);
        Node_Color::SetFade(box, 0);
        Node_Scale::SetScale(box, 0);
        Delay(box, 0.2f);
        Scale(box, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(box);
        Delay(box, 0.2f);
        Fade(box, 0.6f, 1);
        Sequence(box);
    }
    if (currency) {
        currency->Create(true);
        currency->StopTweens(false);
        Node_Color::SetFade(currency, 0);
        Node_Scale::SetScale(currency, 0);
        // The group is ready but invisible here. The 0.5 s matches the moment at which the gift
        // and gem popups play their payment.
        if (!revealLater) RevealReward(0.5f);
    }
}

// Expects the group created at zero scale and fade, as Enter leaves it. The delay counts from this
// call, not from the start of the showing.
void CurrencyPopup::RevealReward(float delay) {
    if (!currency) return;
    Delay(currency, delay);
    Scale(currency, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
    Sequence(currency);
    Delay(currency, delay);
    Fade(currency, 0.6f, 1);
    Sequence(currency);
}

void CurrencyPopup::PlayPayment() {
    // The gems go under the background if there is one, otherwise under the popup's own object.
    GemBurst::Play(gems, background ? background->gameObject : gameObject, GemBurst::kCount, {-400, 400},
                   {-500, 600});
    Sound::Play(audio.action);
}

bool CurrencyPopup::CustomHide() {
    // Drops callbacks still waiting on the popup, such as a timed payment. A derived class that
    // owes gems must pay before it calls this.
    StopTweens(false);
    if (background) {
        background->StopTweens(false);
        // The parts in front fade within 0.2 s; the background waits 0.3 s and fades for 0.2 s, so
        // it ends at 0.5 s, just as RemoveAfter takes the popup away.
        Delay(background, 0.3f);
        Fade(background, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(background);
    }
    for (Node* n : {decoration1, decoration2, currency}) {
        if (!n) continue;
        n->StopTweens(false);
        Fade(n, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(n);
        // The rays only fade; the box and the reward group shrink as well.
        if (n != decoration1) {
            Scale(n, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
            Sequence(n);
        }
    }
    RemoveAfter(0.5f);
    return true;
}

}  // namespace Popups
