/*
 * Runs the timed gift button as a two-state view of PresentSchedule, which holds the moment the
 * wait ends. Creation picks the state, Update moves the countdown to the ready look once the wait
 * is over, and a tap on the ready look claims the gift and moves it back. These paths meet in
 * ChangeState, which swaps the labels and starts or stops the loops, so assigning the state alone
 * would leave the old look on screen. Build leaves the controller null, and the code checks it
 * before use.
 */
#include "screens/ButtonsPresent.h"

#include "application/Controller.h"
#include "economy/PresentSchedule.h"
#include "economy/RewardTrace.h"
#include "framework/NodeAccess.h"
#include "framework/Sound.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "framework/Times.h"
#include "framework/Tweens.h"
#include "screens/CurrencyPresent.h"
#include "screens/RewardLook.h"
#include "screens/UiKit.h"

namespace Buttons {

using engine::Ease;

namespace {
// Names for the looping tweens, so that ChangeState can stop these loops by name.
constexpr const char* kPulse = "present.pulse";
constexpr const char* kBlink = "present.blink";
constexpr const char* kBreath = "present.breath";

engine::AudioSource* Tone(engine::GameObject* go, float hz, const char* name) {
    auto* s = go->AddComponent<engine::AudioSource>();
    s->clip = engine::AudioClip::Tone(hz, 0.08f, 0.2f, name);
    return s;
}
}  // namespace

Present* Present::Build(engine::Scene& scene, engine::GameObject* parent, engine::Vec2 position) {
    auto* button =
        RewardLook::MakeButton<Present>(scene, parent, "present", position, {170, 170}, UiKit::Colors::kPink);
    engine::GameObject* go = button->gameObject;
    UiKit::MakeImage(scene, go, "box", {0, 14}, {120, 120}, UiKit::Colors::kWhite, "present.1");
    // Both labels sit at the same spot; ChangeState creates one and destroys the other.
    button->text1 =
        UiKit::MakeText(scene, go, "text1", {0, -62}, {170, 56}, "^1:^2", 42, UiKit::Colors::kWhite);
    button->text2 =
        UiKit::MakeText(scene, go, "text2", {0, -62}, {190, 56}, "OPEN!", 44, UiKit::Colors::kGold);
    button->audio.active1 = Tone(go, 880, "present.active1");
    button->audio.active2 = Tone(go, 990, "present.active2");
    button->audio.active3 = Tone(go, 1180, "present.active3");
    button->audio.normal = Tone(go, 330, "present.normal");
    button->pointerClick.push_back([button] { button->OnTap(); });
    return button;
}

int32_t Present::GetTime() {
    return PresentSchedule::GetTime();
}

void Present::ChangeTime() {
    PresentSchedule::ChangeTime();
}

void Present::OnCreate() {
    Button::OnCreate();
    const int32_t t = GetTime();
    if (t == 0) {
        // The first wait of the installation starts with the first finish screen.
        ChangeTime();
        Storage::Save();
    }
    // NONE differs from both looks, so ChangeState can't return early and sets up the labels and
    // loops again even if the button is created in the state it had before.
    state = State::NONE;
    ChangeState(PresentSchedule::Ready() ? State::ACTIVE : State::NORMAL);
}

void Present::ChangeState(State next) {
    if (next == state) return;
    state = next;
    // The loops stop before the reset: one cut off in mid-beat could leave the button enlarged or
    // half faded, and the NORMAL look has no tween to bring it back.
    StopTween(kPulse);
    StopTween(kBlink);
    Node_Scale::SetScale(this, 1);
    Node_Color::SetFade(this, 1);
    if (text2) text2->StopTween(kBreath);
    if (next == State::NORMAL) {
        // -1 can't equal a clamped number of seconds, so the UpdateText below is sure to write the
        // label.
        shown_ = -1;
        if (text1) text1->Create(true);
        if (text2) text2->Destroy(true);
        UpdateText();
        return;
    }
    if (text1) text1->Destroy(true);
    if (text2) {
        text2->Create(true);
        Node_Scale::SetScale(text2, 1);
        Scale(text2, 0.5f, 1.05f).SetEase(Ease::InOutSine);
        Scale(text2, 0.5f, 0.95f).SetEase(Ease::InOutSine);
        Loops(text2);
        Name(text2, kBreath);
        Sequence(text2);
    }
    // Three beats in 0.6 s, then 2 s of rest; each beat chimes while the finish screen is up.
    engine::AudioSource* chimes[3] = {audio.active1, audio.active2, audio.active3};
    for (engine::AudioSource* chime : chimes) {
        Scale(this, 0.1f, 1.3f).SetEase(Ease::OutSine);
        // The controller's state is tested when the beat ends its upward half, not when the loop
        // is built, so the chimes follow the screen changes.
        Finish(this, [this, chime] {
            if (controller && controller->state == Controller::State::FINISH) Sound::Play(chime);
        });
        Scale(this, 0.1f, 1.0f).SetEase(Ease::InSine);
    }
    Delay(this, 2.0f);
    Loops(this);
    Name(this, kPulse);
    Sequence(this);
    // A second loop beside the pulse: three blinks of 0.2 s and 2 s of rest make 2.6 s, the length
    // of the pulse loop, so both stay in step. Change the two lengths together.
    for (int k = 0; k < 3; ++k) {
        Fade(this, 0.1f, 0.5f);
        Fade(this, 0.1f, 1.0f);
    }
    Delay(this, 2.0f);
    Loops(this);
    Name(this, kBlink);
    Sequence(this);
}

void Present::UpdateText() {
    if (!text1) return;
    // GetTime is the end of the wait on the same clock as Times::Now, so the difference is the
    // seconds left: 125 gives 2 and 5. An end already passed is clamped to 0.
    const int64_t left = static_cast<int64_t>(GetTime()) - Times::Now();
    const int32_t s = left > 0 ? static_cast<int32_t>(left) : 0;
    if (s == shown_) return;
    shown_ = s;
    // Whole minutes, so the start of an hour-long wait reads 60:00.
    text1->SetData(Times::Decorate(s / 60), Times::Decorate(s % 60));
}

void Present::Update() {
    Button::Update();
    if (!IsCreated() || state != State::NORMAL) return;
    if (PresentSchedule::Ready())
        ChangeState(State::ACTIVE);
    else
        UpdateText();
}

void Present::OnTap() {
    if (state == State::NORMAL) {
        UiKit::Refuse(this);
        Sound::Play(audio.normal);
        return;
    }
    if (state != State::ACTIVE) return;
    // A failed claim goes back to the countdown without trace or popup; Update makes the button
    // ready again if the schedule still says so.
    if (!PresentSchedule::Claim(controller ? controller->counter : nullptr)) {
        ChangeState(State::NORMAL);
        return;
    }
    RewardTrace::Amount("present", PresentSchedule::kReward);
    ChangeState(State::NORMAL);
    if (auto* popup = controller ? dynamic_cast<Popups::CurrencyPresent*>(controller->popups.currency.present)
                                 : nullptr)
        popup->Show(Popups::CurrencyPresent::Type::FIRST);
}

}  // namespace Buttons
