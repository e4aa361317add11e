/*
 * Shows the wheel's entry button as two complete panels, one for each look, and swaps them.
 * WheelPrize decides which: OnCreate asks it for the first look, and Update polls the time left,
 * switches the look when that crosses zero and refreshes the counter. The tap handler doesn't test
 * the state, so `open` runs in both looks.
 */
#include "screens/ButtonsWheel.h"

#include "economy/WheelPrize.h"
#include "framework/Text.h"
#include "framework/Times.h"
#include "screens/RewardLook.h"
#include "screens/UiKit.h"

namespace Buttons {

Wheel* Wheel::Build(engine::Scene& scene, engine::GameObject* parent, engine::Vec2 position,
                    engine::Vec2 size, const char* label) {
    auto* button =
        RewardLook::MakeButton<Wheel>(scene, parent, "wheel", position, size, {0, 0, 0, 0}, nullptr, false);
    engine::GameObject* go = button->gameObject;
    // Everything scales from the height. For 400x160 (400 > 240, wide) the 96-wide icon is centred
    // at x -112 and ends at -64, and the 224-wide text box is centred at 56 and starts at -56, so
    // they don't overlap.
    const bool wide = size.x > size.y * 1.5f;
    const float h = size.y;
    // Wide: icon at the left, text beside it. Square: icon above, text below.
    const engine::Vec2 iconAt =
        wide ? engine::Vec2{-size.x * 0.5f + h * 0.55f, 0} : engine::Vec2{0, h * 0.1f};
    const engine::Vec2 textAt = wide ? engine::Vec2{h * 0.35f, 0} : engine::Vec2{0, -h * 0.32f};
    const engine::Vec2 textSize =
        wide ? engine::Vec2{size.x - h * 1.1f, h * 0.6f} : engine::Vec2{size.x, h * 0.25f};
    const int font = static_cast<int>(wide ? h * 0.36f : h * 0.2f);
    const float icon = wide ? h * 0.6f : h * 0.55f;

    button->stateEnable = UiKit::MakePanel(scene, go, "stateEnable", {0, 0}, size, UiKit::Colors::kPink);
    UiKit::MakeImage(scene, button->stateEnable->gameObject, "icon", iconAt, {icon, icon},
                     UiKit::Colors::kWhite, "UI/wheel");
    if (label && *label)
        UiKit::MakeText(scene, button->stateEnable->gameObject, "label", textAt, textSize, label, font,
                        UiKit::Colors::kWhite)
            ->autocreate = true;
    button->stateDisable = UiKit::MakePanel(scene, go, "stateDisable", {0, 0}, size, UiKit::Colors::kGrey);
    UiKit::MakeImage(scene, button->stateDisable->gameObject, "icon", iconAt, {icon, icon}, {1, 1, 1, 0.75f},
                     "UI/wheel");
    button->counter = UiKit::MakeText(scene, button->stateDisable->gameObject, "counter", textAt, textSize,
                                      "^1:^2", font, UiKit::Colors::kWhite);
    button->counter->autocreate = true;
    // `open` is read at the tap, so it may be bound after Build; while unbound, a tap does nothing
    // here.
    button->pointerClick.push_back([button] {
        if (button->open) button->open();
    });
    return button;
}

void Wheel::OnCreate() {
    Button::OnCreate();
    // Both resets force a fresh start: NONE lets ChangeState through, and -1 makes the next Update
    // in the disabled look write the counter.
    state = State::NONE;
    shown_ = -1;
    ChangeState(WheelPrize::Free() ? State::ENABLE : State::DISABLE);
}

void Wheel::ChangeState(State next) {
    if (next == state) return;
    state = next;
    // Both looks go first, so at most one panel is up; NONE leaves neither.
    for (Node* n : {stateEnable, stateDisable})
        if (n) n->Destroy(true);
    if (Node* look = next == State::ENABLE ? stateEnable : next == State::DISABLE ? stateDisable : nullptr)
        look->Create(true);
}

void Wheel::Update() {
    Button::Update();
    if (!IsCreated()) return;
    const int32_t left = WheelPrize::TimeLeft();
    // The conditions on `left` exclude each other, so the second line can't undo the first. A
    // switch to DISABLE also gets its counter text in this same call.
    if (state == State::ENABLE && left > 0) ChangeState(State::DISABLE);
    if (state == State::DISABLE && left <= 0) ChangeState(State::ENABLE);
    const int32_t s = left > 0 ? left : 0;
    if (state == State::DISABLE && counter && s != shown_) {
        shown_ = s;  // the text changes once a second, not every frame
        counter->SetData(Times::Decorate(s / 60), Times::Decorate(s % 60));
    }
}

}  // namespace Buttons
