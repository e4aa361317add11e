/*
 * Plays the reward for a completed mission and passes the application on to the finish state.
 * CustomShow reads the current mission, resets every part and starts a chain on the badge whose
 * callbacks reveal the reward, call Pay and bring in the close button. Pay is reached from that
 * chain and again from CustomHide, so paid_ decides which call counts. OnClose only starts the
 * hide; the state change follows as its callback.
 */
#include "screens/CurrencyMission.h"

#include "application/Controller.h"
#include "economy/ControllerMissions.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/UiKit.h"

namespace Popups {

using engine::Ease;
using State = ::Controller::State;

CurrencyMission* CurrencyMission::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root =
        UiKit::MakeRect(scene, parent, "CurrencyMission", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* popup = root->AddComponent<CurrencyMission>();
    BuildLook(scene, root, popup, 430, 120);

    Node* badge = UiKit::MakePanel(scene, root, "mission", {0, 0}, {900, 230}, UiKit::Colors::kPanel);
    popup->mission = badge;
    UiKit::MakeImage(scene, badge->gameObject, "check", {-360, 20}, {110, 110}, UiKit::Colors::kGreen,
                     "UI/check");
    popup->texts.title = UiKit::MakeText(scene, badge->gameObject, "title", {40, 50}, {700, 90},
                                         "MISSION ^1 COMPLETE", 56, UiKit::Colors::kGold);
    popup->texts.title->autocreate = true;
    popup->texts.description = UiKit::MakeText(scene, badge->gameObject, "description", {40, -45}, {740, 80},
                                               "", 44, UiKit::Colors::kWhite);
    popup->texts.description->autocreate = true;

    UiKit::ButtonStyle close;
    close.face = UiKit::Colors::kGreen;
    close.fontSize = 64;
    popup->buttons.close = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "close", {0, 300}, {520, 160}, "GREAT!", "check", close),
        UiKit::kBottom);
    popup->buttons.close->pointerClick.push_back([popup] { popup->OnClose(); });
    return popup;
}

bool CurrencyMission::CustomShow() {
    Create(true);
    OnShow();
    paid_ = false;
    // Enter stops the popup's own tweens, so it has to come before a chain is started on `this`.
    // With true it leaves the reward group at zero scale and fade until RevealReward is called.
    Enter(true);
    ControllerMissions* missions = controller ? controller->controllers.mission : nullptr;
    Mission* current = missions ? missions->GetCurrentMission() : nullptr;
    // The amount fills the "+^1" template: a mission worth 30 reads "+30", and without a current
    // mission it reads "+0".
    if (text) text->SetData(current ? current->values.currency : 0);
    if (texts.title) texts.title->SetData(missions ? missions->GetCurrentMissionIndex() : 1);
    if (texts.description)
        texts.description->SetValue(missions ? missions->GetCurrentMissionDescription() : "");

    // Taken away for now; the badge's chain creates the same button again once the badge has moved
    // aside.
    if (Button* close = buttons.close) {
        close->StopTweens(false);
        close->Destroy(true);
    }
    if (Node* badge = mission) {
        badge->Create(true);
        badge->StopTweens(false);
        Node_Color::SetFade(badge, 0);
        Node_Position::SetPosition(badge, 0, -200);
        Delay(badge, 0.4f);
        Move(badge, 1, 0, 0, 0);
        // Runs 1.4 s in (0.4 s delay plus 1 s rise), so the reward appears and is paid at about
        // 1.9 s while the badge is already moving down.
        Finish(badge, [this] {
            // The reward comes in and is paid half a second later.
            RevealReward(0.5f);
            Delay(this, 0.5f);
            Finish(this, [this] { Pay(); });
            Sequence(this);
        });
        Move(badge, 1, 0, -400, 0);
        // Reached at about 2.4 s. The button takes taps only after its 0.6 s fade, at about 3 s.
        Finish(badge, [this] {
            Button* close = buttons.close;
            if (!close) return;
            close->Create(true);
            close->StopTweens(false);
            close->DisableInteractions();
            Node_Color::SetFade(close, 0);
            Node_Position::SetPosition(close, 0, 300);
            Fade(close, 0.6f, 1);
            Finish(close, [close] { close->EnableInteractions(); });
            Sequence(close);
        });
        Sequence(badge);
        // A second chain with the same 0.4 s delay, so the badge fades in while it rises.
        Delay(badge, 0.4f);
        Fade(badge, 1, 1);
        Sequence(badge);
    } else {
        RevealReward(0.5f);
        Delay(this, 0.5f);
        Finish(this, [this] { Pay(); });
        Sequence(this);
    }
    return true;
}

void CurrencyMission::Pay() {
    // Set before the payment is made, so the timed call and the one from CustomHide cannot both
    // credit the reward.
    if (paid_) return;
    paid_ = true;
    PlayPayment();
    if (controller && controller->controllers.mission) controller->controllers.mission->PayReward();
}

void CurrencyMission::OnClose() {
    if (buttons.close) buttons.close->DisableInteractions();
    // The state is changed in the callback and not here, because the finish screen replaces the
    // mission and the reward must be paid for the old one first.
    Hide([this] {
        if (controller) controller->ChangeState(State::FINISH);
    });
}

bool CurrencyMission::CustomHide() {
    Pay();  // once per showing, whether or not the player waited for it
    if (Node* badge = mission; badge && badge->IsCreated()) {
        badge->StopTweens(false);
        Fade(badge, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(badge);
    }
    if (Button* close = buttons.close; close && close->IsCreated()) {
        close->DisableInteractions();
        close->StopTweens(false);
        MoveBy(close, 0.2f, 0, -100);
        Sequence(close);
        Fade(close, 0.2f, 0);
        Sequence(close);
    }
    // Comes last: the shared exit stops the popup's tweens, including the delayed Pay, which is
    // why Pay is called directly above.
    return CurrencyPopup::CustomHide();
}

}  // namespace Popups
