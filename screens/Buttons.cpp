/*
 * Builds and runs two kinds of button: a sliding ON/OFF switch, and one that pays a gem reward
 * once. Both queue their animation steps on a node and hand them over with Sequence, and both put
 * their real effect in a Finish callback after a delay. The switch changes its state at once and
 * runs its click handlers when the slide time is over. The reward button keeps its paid mark in
 * Storage under its index, which decides both whether the badge shows and whether a tap pays.
 */
#include "screens/Buttons.h"

#include "application/Controller.h"
#include "engine/Components.h"
#include "framework/NodeAccess.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "platform/Tracker.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

namespace Buttons {

using engine::Ease;

// ---- Switch ---------------------------------------------------------------------------------

Switch* Switch::Build(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                      engine::Vec2 position) {
    engine::GameObject* go = UiKit::MakeRect(scene, parent, name, position, {200, 100});
    go->AddComponent<engine::Selectable>();
    UiKit::MakeImage(scene, go, "shadow", {0, -8}, {200, 100}, {0, 0, 0, 0.25f}, "", true);
    Node* face = UiKit::MakeNode(scene, go, "face", {0, 0}, {200, 100});
    face->gameObject->AddComponent<engine::Image>()->rounded = true;
    face->gameObject->GetComponent<engine::Image>()->raycastTarget = false;
    UiKit::SetLive(face);
    Text* on = UiKit::MakeText(scene, go, "on", {-38, 0}, {110, 80}, "ON", 40, UiKit::Colors::kWhite);
    Text* off = UiKit::MakeText(scene, go, "off", {40, 0}, {110, 80}, "OFF", 40, UiKit::Colors::kWhite);
    Node* knob = UiKit::MakeNode(scene, go, "element", {kKnobOff, 0}, {84, 84});
    auto* knobImage = knob->gameObject->AddComponent<engine::Image>();
    knobImage->rounded = true;
    knobImage->raycastTarget = false;
    UiKit::SetLive(knob);

    auto* sw = go->AddComponent<Switch>();
    sw->element = knob;
    sw->text1 = on;
    sw->text2 = off;
    sw->face = face;
    sw->buttonScale.onPointerDown = {0.95, 0.08};
    sw->buttonScale.onPointerUp = {1.0, 0.1};
    sw->buttonScale.onPointerExit = {1.0, 0.1};
    return sw;
}

// Asking for the current state or NONE does nothing. The new state is stored before any animation,
// so it can be read straight away. This does not run the pointerClick handlers; OnPointerClick
// does that.
void Switch::SetState(State s, bool animate) {
    if (s == state || s == State::NONE) return;
    state = s;
    const bool on = s == State::ENABLE;
    const float t = animate ? kTime : 0;
    if (face) {
        // A slide or colour change still under way is stopped first, so it cannot work against the
        // new one.
        face->StopTweens(false);
        if (t > 0) {
            Color(face, t, on ? kEnable : kDisable);
            Sequence(face);
        } else {
            Node_Color::SetColor(face, on ? kEnable : kDisable);
        }
    }
    if (element) {
        element->StopTweens(false);
        if (t > 0) {
            Move(element, t, on ? kKnobOn : kKnobOff, 0, 0).SetEase(Ease::OutSine);
            Sequence(element);
        } else {
            Node_Position::SetPosition(element, on ? kKnobOn : kKnobOff, 0);
        }
    }
    if (text1) {
        if (on)
            text1->Create(true);
        else
            text1->Destroy(true);
    }
    if (text2) {
        if (on)
            text2->Destroy(true);
        else
            text2->Create(true);
    }
}

void Switch::OnPointerClick() {
    // Taps during the slide are dropped, not queued.
    if (toggling_) return;  // one toggle at a time
    toggling_ = true;
    // Any state but ENABLE, including NONE, turns to ENABLE.
    SetState(state == State::ENABLE ? State::DISABLE : State::ENABLE, true);
    OnPointerClickAudio();
    OnPointerClickScale();
    Delay(this, kTime);
    ::Finish(this, [this] {
        // Cleared before the handlers run, so they find the switch ready for another toggle and
        // its state already changed.
        toggling_ = false;
        RunList(pointerClick);
    });
    Sequence(this);
}

// ---- Social ---------------------------------------------------------------------------------

Social* Social::Build(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                      engine::Vec2 position, const std::string& icon, engine::Color face,
                      const std::string& index) {
    UiKit::ButtonStyle style;
    style.face = face;
    auto* social = UiKit::MakeButtonAs<Social>(scene, parent, name, position, {170, 170}, "", icon, style);
    engine::GameObject* go = social->gameObject;
    // The Storage key of the paid mark. Buttons sharing an index would share one reward.
    social->index = index;

    Node* badge = UiKit::MakeNode(scene, go, "background", {60, 70}, {110, 56});
    auto* img = badge->gameObject->AddComponent<engine::Image>();
    img->color = UiKit::Colors::kGold;
    img->rounded = true;
    img->raycastTarget = false;
    UiKit::MakeText(scene, badge->gameObject, "reward", {0, 0}, {110, 56}, "+" + std::to_string(kReward), 34,
                    UiKit::Colors::kInk)
        ->autocreate = true;
    social->background = badge;
    return social;
}

void Social::OnCreate() {
    Button::OnCreate();
    if (!background) return;
    background->StopTweens(false);
    // Once the reward has been paid the badge stays away; otherwise it makes its entrance again
    // each time the button is created.
    if (Storage::GetBool(index)) {
        background->Destroy(true);
        return;
    }
    background->Create(true);
    Node_Color::SetFade(background, 0);
    // Starting at y = 170 and moving by -100, the badge lands at 70, the place Build gave it. The
    // fade waits the same second as the drop.
    Node_Position::SetPosition(background, 60, 170);
    Delay(background, 1);
    MoveBy(background, 0.6f, 0, -100).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
    Sequence(background);
    Delay(background, 1);
    Fade(background, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
    Sequence(background);
}

void Social::OnPointerClick() {
    Button::OnPointerClick();
    if (background && background->IsCreated()) {
        // The callback needs only the badge, so it captures this copy of the pointer and not the
        // button.
        Node* badge = background;
        badge->StopTweens(false);
        MoveBy(badge, 0.6f, 0, 100).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(badge);
        Fade(badge, 0.6f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        ::Finish(badge, [badge] { badge->Destroy(true); });
        Sequence(badge);
    }
    if (Storage::GetBool(index)) return;
    Delay(this, 0.5f);
    ::Finish(this, [this] {
        // The mark is set here and not at the tap, so taps at 0 and 0.2 seconds both get past the
        // check above. The first callback pays and sets the mark, and the second finds it and
        // stops.
        if (Storage::GetBool(index)) return;  // two quick taps pay once
        Storage::SetBool(index, true);
        ScreenServices::PayGems(controller, kReward);
        Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::social, kReward);
    });
    Sequence(this);
}

}  // namespace Buttons
