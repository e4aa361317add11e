/*
 * Runs the prize wheel screen, from its build and entrance through a free or video-paid spin to
 * the payout and exit. A spin draws its prize index and stamps it as owed before anything turns;
 * the turning wheel then reports back, and the payout clears that debt ahead of saving. If the
 * game stops in between, the next show finds the owed index and pays it without a turn. The
 * count-down node polls the time of the next free spin and switches the screen from the video
 * offer to the free one when it arrives.
 */
#include "screens/Wheel.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "economy/RewardTrace.h"
#include "economy/UnlockRandom.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "framework/Times.h"
#include "framework/Tweens.h"
#include "platform/Tracker.h"
#include "screens/CurrencyPromotion.h"
#include "screens/DisplayWheel.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

using engine::Ease;
using Type = WheelPrize::Type;
using CState = Controller::State;

namespace {
// HideCounter puts this name on the counter's slide and Update looks it up, so both must use the
// same string.
constexpr const char* kAnimation = "animation";
}

// ---- count-down -------------------------------------------------------------------------

int32_t DisplayWheelCounter::GetTime() {
    return WheelPrize::GetTime();
}

void DisplayWheelCounter::Update() {
    if (!IsCreated()) return;
    const int32_t t = GetTime();
    // Widened to 64 bits before subtracting, so two 32-bit times far apart cannot overflow.
    const bool due = static_cast<int64_t>(t) - Times::Now() <= 0;
    // The text changes once a second, not every frame; never a negative count-down.
    const int64_t left = static_cast<int64_t>(t) - Times::Now();
    if (const int32_t seconds = left > 0 ? static_cast<int32_t>(left) : 0; text && seconds != shown_) {
        shown_ = seconds;
        // Once due, the current time stands in for the target, so the digits are worked out from a
        // zero difference. With t = 1000 and now = 1005 the text gets 1005, not a target five
        // seconds past.
        const int32_t shown = due ? Times::Now() : t;
        text->SetData(Times::Decorate(Times::HoursLeft(shown)), Times::Decorate(Times::MinutesLeft(shown)),
                      Times::Decorate(Times::SecondsLeft(shown)));
    }
    // OnReset hides the counter, but the slide takes 0.2 s and this runs again meanwhile. The
    // named tween keeps the reset from repeating until the slide's end destroys the counter and
    // the check at the top returns. A spin under way also holds the reset back.
    if (due && wheel && !wheel->Spinning() && !GetTween(kAnimation)) wheel->OnReset();
}

namespace Screens {

Wheel* Wheel::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "Wheel", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* screen = root->AddComponent<Wheel>();

    engine::GameObject* bg = scene.CreateObject("background", root);
    UiKit::AddRect(bg, {0.5f, 0.5f}, {0, 0}, {0, 0});
    UiKit::Stretch(bg);
    auto* dim = bg->AddComponent<engine::Image>();
    dim->color = {0.07f, 0.05f, 0.16f, 0.94f};
    // The dim takes presses that would otherwise reach whatever lies below, while the rays further
    // down let them through.
    dim->raycastTarget = true;
    screen->background = bg->AddComponent<Node>();
    screen->background->autocreate = true;

    screen->decoration = UiKit::MakeNode(scene, root, "decoration", {0, 50}, {1300, 1300});
    auto* rays = screen->decoration->gameObject->AddComponent<engine::Image>();
    rays->sprite = engine::Resources::LoadTexture("UI/star");
    rays->color = {1, 0.85f, 0.4f, 0.12f};
    rays->raycastTarget = false;

    screen->title = UiKit::Anchored(UiKit::MakeText(scene, root, "title", {0, -270}, {1000, 160},
                                                    "SPIN THE WHEEL", 92, UiKit::Colors::kGold),
                                    UiKit::kTop);

    screen->wheel = DisplayWheel::Build(scene, root);

    // The count-down is its own node; its text lives inside it.
    engine::GameObject* counterGo = UiKit::MakeRect(scene, root, "counter", {0, 470}, {1000, 80});
    UiKit::Anchor(counterGo, UiKit::kBottom);
    Text* next = UiKit::MakeText(scene, counterGo, "text", {0, 0}, {1000, 80}, "FREE SPIN IN ^1:^2:^3", 52,
                                 UiKit::Colors::kWhite);
    // CustomShow and ShowCounter create only the counter node, so its text has to come up along
    // with it.
    next->autocreate = true;
    screen->counter = counterGo->AddComponent<DisplayWheelCounter>();
    screen->counter->text = next;
    screen->counter->wheel = screen;

    UiKit::ButtonStyle free;
    free.face = UiKit::Colors::kGreen;
    free.fontSize = 62;
    // Both spin buttons are built at the same spot, because the screen offers one of them at a
    // time: this one when a spin is free, action2 otherwise.
    screen->action1 = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "action1", {0, kButtonY}, {620, 170}, "FREE SPIN", "wheel", free),
        UiKit::kBottom);
    screen->action1->pointerClick.push_back([screen] { screen->OnAction1(); });
    UiKit::ButtonStyle video;
    video.face = UiKit::Colors::kOrange;
    video.fontSize = 62;
    screen->action2 = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "action2", {0, kButtonY}, {620, 170}, "SPIN", "video", video),
        UiKit::kBottom);
    screen->action2->pointerClick.push_back([screen] { screen->OnAction2(); });

    UiKit::ButtonStyle close;
    close.face = UiKit::Colors::kGrey;
    close.iconSize = 64;
    screen->close =
        UiKit::Anchored(UiKit::MakeButton(scene, root, "close", {110, -110}, {120, 120}, "", "close", close),
                        UiKit::kTopLeft);
    screen->close->pointerClick.push_back([screen] { screen->OnClose(); });
    return screen;
}

bool Wheel::Spinning() const {
    return wheel && wheel->IsSpinning();
}

bool Wheel::CustomShow() {
    Create(true);
    StopTweens(false);
    if (background) {
        background->Create(true);
        Node_Color::SetFade(background, 0);
        Fade(background, 0.2f, 1);
        Sequence(background);
    }
    // Start plus offset must equal the position given in Build: here 150 - 100 = 50, for the title
    // -170 - 100 = -270, and for the close button 0 - 110 = -110.
    UiKit::Entrance(decoration, {0, 150}, 0, {0, -100});
    UiKit::Entrance(title, {0, -170}, 0, {0, -100});
    if (Button* c = close) {
        UiKit::Entrance(c, {110, 0}, 0, {0, -110});
        // Has to follow Entrance, which switches interactions on. The button answers again after
        // 0.6 s, when its slide is over.
        c->DisableInteractions();
        Delay(c, 0.6f);
        ::Finish(c, [c] { c->EnableInteractions(); });
        Sequence(c);
    }
    const bool free = WheelPrize::Free();
    if (free) {
        UiKit::Entrance(action1, {0, kButtonY}, 0, {0, 0});
    } else {
        UiKit::Entrance(action2, {0, kButtonY}, 0, {0, 0});
        ShowCounter();
    }
    if (wheel) {
        wheel->Create(true);
        wheel->StopTweens(false);
        Node_Position::SetPosition(wheel, 0, free ? kFreeHeight : kVideoHeight);
        Node_Scale::SetScale(wheel, 0);
        Scale(wheel, 0.1f, 1);
        Sequence(wheel);
    }
    // A negative index means no prize is owed, and one beyond the wheel's elements is ignored.
    // Otherwise the start and finish steps run back to back: the spin button just brought in
    // leaves again, the prize is paid, and the video offer follows later.
    OnShow();
    // A spin that was under way when the game last stopped still owes its prize.
    if (const int32_t pending = WheelPrize::Pending();
        pending >= 0 && wheel && pending < static_cast<int32_t>(wheel->elements.size())) {
        engine::Log::Info("WHEEL: handing out the prize of an interrupted spin");
        DisplayWheelElement* e = wheel->elements[static_cast<size_t>(pending)];
        OnWheelStart();
        OnWheelFinish(e->type, e->parameter);
    }
    return true;
}

void Wheel::ShowCounter() {
    if (!counter || counterShown_) return;
    counterShown_ = true;
    counter->Create(true);
    // A hide may still be running with a Destroy at its end, so its tweens stop first. The hide
    // also leaves the counter transparent and 100 units lower, at 370, hence the reset of alpha
    // and position below.
    counter->StopTweens(false);
    Node_Color::SetFade(counter, 1);
    Node_Position::SetPosition(counter, 0, 470);
}

void Wheel::HideCounter() {
    if (!counter || !counterShown_) return;
    // Cleared when the slide starts, not when it ends, so a second hide does nothing while a new
    // show can still cut in.
    counterShown_ = false;
    counter->StopTweens(false);
    MoveBy(counter, 0.2f, 0, -100).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
    ::Finish(counter, [this] { counter->Destroy(true); });
    Name(counter, kAnimation);
    Sequence(counter);
    // A separate sequence from the move above, so that the two run side by side.
    Fade(counter, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
    Sequence(counter);
}

void Wheel::OnWheelStart() {
    for (Button* b : {close, action1, action2})
        if (b) b->DisableInteractions();
    for (Button* b : {action1, action2}) {
        // A button that is not up has nothing to animate, so only the one on offer slides away.
        if (!b || !b->IsCreated()) continue;
        b->StopTweens(false);
        MoveBy(b, 0.2f, 0, -100).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(b);
        Fade(b, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        ::Finish(b, [b] { b->Destroy(true); });
        Sequence(b);
    }
    HideCounter();
}

void Wheel::Spin() {
    if (!wheel || Spinning()) return;
    // The result is settled here; the animation is merely told which index to land on.
    const int32_t index = WheelPrize::DrawIndex();
    WheelPrize::Stamp(index);  // the next free moment and the prize owed, before anything turns
    OnWheelStart();
    wheel->Spin(index, WheelPrize::DrawJitter(),
                [this](Type type, int32_t parameter) { OnWheelFinish(type, parameter); });
}

void Wheel::OnAction1() {
    // Asked again at the tap, so the button cannot start a spin that the stored time does not
    // allow.
    if (!WheelPrize::Free()) return;
    Spin();
}

void Wheel::OnAction2() {
    // Nothing on the screen answers while the video is asked for: a tap meant for the ad must
    // not close the wheel before its spin.
    for (Button* b : {close, action1, action2})
        if (b) b->DisableInteractions();
    ScreenServices::ShowRewarded(controller, ScreenServices::Reward::SPIN, [this](bool completed) {
        if (completed) {
            Spin();
            return;
        }
        // The three buttons stay disabled on this path, since the 0.4 s shake ends by closing the
        // screen.
        UiKit::Refuse(action2, [this] { OnClose(); });
    });
}

void Wheel::OnWheelFinish(Type type, int32_t parameter) {
    Controller* c = controller;
    Counter* counter_ = c ? c->counter : nullptr;
    // Cleared before any branch saves, so that the prize and the settled debt are written
    // together. Saving the prize first would leave the debt on disk, and a stop at that point
    // would pay it again at the next show.
    WheelPrize::ClearPending();
    switch (type) {
        case Type::PLATE:
        case Type::BALL: {
            // A free skin: the unlock saves the item, and the cleared prize with it.
            const Item::Type skin = type == Type::PLATE ? Item::Type::PLATE : Item::Type::BALL;
            // A missing controller or popup gives null here and, like a Show that returns false,
            // leads on to the gems below.
            auto* random = c ? dynamic_cast<Popups::UnlockRandom*>(c->popups.unlock.random) : nullptr;
            if (random && random->Show(skin, nullptr, false, false)) {
                RewardTrace::Item("wheel", Item::TypeName(skin), random->index);
                break;
            }
            // Nothing left to unlock after all: the segment's gems.
            [[fallthrough]];
        }
        case Type::CURRENCY:
            if (parameter > 0 && counter_) {
                counter_->OnCurrency(parameter);
                counter_->Save();  // with the cleared prize: paid exactly once
                Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::wheel, parameter);
                RewardTrace::Amount("wheel", parameter);
                if (auto* gems =
                        c ? dynamic_cast<Popups::CurrencyPromotion*>(c->popups.currency.promotion) : nullptr)
                    gems->Show(parameter, true);
            } else {
                // No gems are paid here, yet the cleared debt still has to be saved.
                Storage::Save();
            }
            break;
        case Type::NONE:
            Storage::Save();
            break;
    }
    if (close) close->EnableInteractions();
    // The next spin offered here is the video spin.
    StopTweens(false);
    // The wait runs on the screen's own node, so the StopTweens in CustomHide drops it if the
    // player leaves within 2.5 s. Otherwise the video button would come up on a closing screen.
    Delay(this, 2.5f);
    ::Finish(this, [this] {
        if (wheel) {
            Move(wheel, 0.6f, 0, kVideoHeight, 0).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
            Sequence(wheel);
        }
        if (!WheelPrize::Free()) ShowCounter();
        if (Button* b = action2) {
            // Starts 100 below its place and rises by 100. With the 2.5 s wait, the 0.5 s delay
            // and the 0.6 s move, it settles 3.6 s after the prize.
            UiKit::Entrance(b, {0, kButtonY - 100}, 0.5f, {0, 100});
        }
    });
    Sequence(this);
}

void Wheel::OnReset() {
    if (wheel) {
        wheel->StopTweens(false);
        Move(wheel, 0.6f, 0, kFreeHeight, 0).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(wheel);
    }
    HideCounter();
    // The video button is gone after 0.2 s, well before the free one starts to appear at 0.5 s in
    // the same place.
    UiKit::Exit(action2, 0, {0, -100});
    if (Button* b = action1) {
        b->StopTweens(false);
        b->Create(true);
        Node_Color::SetFade(b, 0);
        // The start lies 200 units low to match the rise of 200 below; change one and the button
        // misses kButtonY.
        Node_Position::SetPosition(b, 0, kButtonY - 200);
        b->EnableInteractions();
        Delay(b, 0.5f);
        MoveBy(b, 0.6f, 0, 200).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(b);
        // The fade is its own sequence and needs the delay repeated, or it would begin while the
        // move is still waiting.
        Delay(b, 0.5f);
        Fade(b, 0.6f, 1);
        Sequence(b);
    }
}

void Wheel::OnClose() {
    if (Spinning()) return;  // the close button is not usable during a spin anyway
    if (close) close->DisableInteractions();
    // The state change is handed to Hide as its callback rather than made at the tap.
    Hide([this] {
        if (controller) controller->ChangeState(CState::NONE);
    });
}

bool Wheel::CustomHide() {
    // Also cancels a video offer still waiting from OnWheelFinish.
    StopTweens(false);
    UiKit::Exit(close, 0, {0, 100});
    UiKit::Exit(title, 0, {0, 100});
    UiKit::Exit(decoration, 0, {0, 0});
    for (Button* b : {action1, action2}) UiKit::Exit(b, 0, {0, -100});
    if (wheel && wheel->IsCreated()) {
        wheel->StopTweens(false);
        Scale(wheel, 0.2f, 0).SetEase(Ease::InSine);
        Sequence(wheel);
    }
    if (background) {
        Fade(background, 0.3f, 0);
        Sequence(background);
    }
    // Matches the background's 0.3 s fade, the longest here; the other parts take 0.2 s. A shorter
    // time would cut the fade off.
    RemoveAfter(0.3f);
    return true;
}

void Wheel::OnHide() {
    Screen::OnHide();
    if (counter) counter->Destroy(true);
    // Without this reset, ShowCounter would return early at the next show and the count-down would
    // stay hidden.
    counterShown_ = false;
    // Both spin buttons are taken down because the next CustomShow brings up just one and does not
    // hide the other.
    for (Node* n : {static_cast<Node*>(wheel), static_cast<Node*>(action1), static_cast<Node*>(action2)})
        if (n) n->Destroy(true);
}

}  // namespace Screens
