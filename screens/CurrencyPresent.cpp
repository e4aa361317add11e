/*
 * Runs the gift popup in two rounds on one object. Show stores the type and CustomShow branches on
 * it: FIRST brings in the video offer and the refusal button, while the other round has no buttons
 * and hides itself on a timer. A completed video credits the bonus, tears the popup down without
 * its exit animation and calls Show again with SECOND. The gem shower in both rounds is display
 * only, so the credit has to be made before Show.
 */
#include "screens/CurrencyPresent.h"

#include "application/Controller.h"
#include "economy/PresentSchedule.h"
#include "economy/RewardTrace.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

namespace Popups {

namespace {
// Above the bottom edge: the video offer over "NO THANKS", a clear gap between them.
constexpr float kActionY = 290, kCloseY = 120;
}  // namespace

using engine::Ease;

CurrencyPresent* CurrencyPresent::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root =
        UiKit::MakeRect(scene, parent, "CurrencyPresent", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* popup = root->AddComponent<CurrencyPresent>();
    BuildLook(scene, root, popup, 300, -150);

    UiKit::ButtonStyle video;
    video.face = UiKit::Colors::kOrange;
    video.fontSize = 64;
    popup->buttons.action = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "action", {0, kActionY}, {600, 160}, "+50 GEMS", "video", video),
        UiKit::kBottom);
    popup->buttons.action->pointerClick.push_back([popup] { popup->OnAction(); });

    UiKit::ButtonStyle close;
    close.face = {1, 1, 1, 0.14f};
    close.fontSize = 52;
    close.shadow = false;
    // The offer spans 210 to 370 above the bottom edge (290 with half of 160 each way) and this
    // button 65 to 175, which leaves 35 between them. Changing a height or position changes that
    // gap.
    popup->buttons.close = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "close", {0, kCloseY}, {440, 110}, "NO THANKS", "", close),
        UiKit::kBottom);
    popup->buttons.close->pointerClick.push_back([popup] { popup->OnClose(); });
    return popup;
}

void CurrencyPresent::Show(Type showType) {
    // Must be set before Popup::Show, since CustomShow chooses the buttons and the timing by it.
    type = showType;
    Popup::Show();
}

bool CurrencyPresent::CustomShow() {
    Create(true);
    OnShow();
    Enter();
    if (text) text->SetData(PresentSchedule::kReward);
    Delay(this, 0.5f);
    // Starts the shower and the sound only; nothing is credited here.
    Finish(this, [this] { PlayPayment(); });
    Sequence(this);

    Button* action = buttons.action;
    Button* close = buttons.close;
    if (type == Type::FIRST) {
        if (action) {
            action->StopTweens(false);
            action->Create(true);
            action->DisableInteractions();
            Node_Color::SetFade(action, 0);
            // Starts at 90 and moves up by 200 to rest at kActionY, 290. It takes taps from 2.1 s
            // (1.5 s delay plus 0.6 s move).
            Node_Position::SetPosition(action, 0, kActionY - 200);
            Delay(action, 1.5f);
            MoveBy(action, 0.6f, 0, 200).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
            Finish(action, [action] { action->EnableInteractions(); });
            Sequence(action);
            Delay(action, 1.5f);
            Fade(action, 0.6f, 1);
            Sequence(action);
        }
        if (close) {
            close->StopTweens(false);
            close->Create(true);
            close->DisableInteractions();
            Node_Color::SetFade(close, 0);
            Node_Position::SetPosition(close, 0, kCloseY);
            // Begins half a second after the offer, so the refusal can be tapped from 2.6 s, later
            // than the video.
            Delay(close, 2.0f);
            Fade(close, 0.6f, 1);
            Finish(close, [close] { close->EnableInteractions(); });
            Sequence(close);
        }
    } else {
        if (action) action->Destroy(true);
        if (close) close->Destroy(true);
        // A chain apart from the payment's, so the 2 s count from the start of the showing and the
        // payment at 0.5 s comes well before the hide.
        Delay(this, 2.0f);
        Finish(this, [this] { Hide(); });
        Sequence(this);
    }
    return true;
}

bool CurrencyPresent::CustomHide() {
    for (Button* b : {buttons.action, buttons.close}) {
        // Buttons destroyed for the second round are skipped here.
        if (!b || !b->IsCreated()) continue;
        b->DisableInteractions();
        b->StopTweens(false);
        Fade(b, 0.2f, 0);
        MoveBy(b, 0.2f, 0, -100).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        // The button's chain ends before the shared exit removes the popup at 0.5 s.
        Finish(b, [b] { b->Destroy(true); });
        Sequence(b);
    }
    return CurrencyPopup::CustomHide();
}

void CurrencyPresent::OnAction() {
    // Blocks a second tap while the video is being requested or shown; an uncompleted video
    // enables the button again.
    if (buttons.action) buttons.action->DisableInteractions();
    ScreenServices::ShowRewarded(controller, ScreenServices::Reward::CURRENCY, [this](bool completed) {
        if (!completed) {
            // Nothing changes: the offer stays with its buttons.
            if (buttons.action && buttons.action->IsCreated()) buttons.action->EnableInteractions();
            return;
        }
        // Credited before the second showing, because CustomShow only plays the payment.
        PresentSchedule::CreditBonus(controller ? controller->counter : nullptr);
        RewardTrace::Amount("present", PresentSchedule::kReward);
        // Removed at once and shown again as the bonus.
        StopTweens(false);
        for (Button* b : {buttons.action, buttons.close})
            if (b) b->Destroy(true);
        Destroy(true);
        // Cleared so that an action kept for the first round's hide is not carried over to the
        // second.
        hideAction = nullptr;
        Show(Type::SECOND);
    });
}

void CurrencyPresent::OnClose() {
    Hide();
}

}  // namespace Popups
