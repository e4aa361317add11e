/*
 * Runs a timed offer to continue a run. CustomShow brings in the score, the progress and the
 * buttons and starts the ring, which calls OnClose when it is empty. OnAction stops that
 * count-down and asks for a rewarded video, guarded by waitingVideo_ and by a request number that
 * makes late answers void. A completed video leads to OnRevived, which whitens the screen and
 * enters PREPARE. A refusal, a timeout, the close button and the empty ring go through OnClose to
 * the mission reward or FINISH.
 */
#include "screens/Revive.h"

#include <cmath>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/Accessibility.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Pause.h"
#include "framework/PopupsPopup.h"
#include "framework/Sound.h"
#include "framework/SoundEffects.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "platform/RemoteConfig.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

namespace Screens {

using State = ::Controller::State;
using engine::Ease;

namespace {
constexpr engine::Color kGlow{1, 0.86f, 0.35f, 1};
}

Revive* Revive::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "Revive", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* revive = root->AddComponent<Revive>();

    revive->texts.score = UiKit::Anchored(
        UiKit::MakeText(scene, root, "score", {0, -300}, {900, 240}, "^1", 200, UiKit::Colors::kWhite),
        UiKit::kTop);

    // The score node: the best score under the run's score.
    Node* score = UiKit::Anchored(
        UiKit::MakePanel(scene, root, "best", {0, -700}, {470, 100}, {0, 0, 0, 0.3f}, true, false),
        UiKit::kTop);
    UiKit::MakeImage(scene, score->gameObject, "crown", {-178, 4}, {76, 76}, UiKit::Colors::kGold,
                     "UI/crown");
    Text* best = UiKit::MakeText(scene, score->gameObject, "text", {38, 0}, {360, 90}, "BEST ^1", 60,
                                 UiKit::Colors::kGold);
    best->autocreate = true;
    revive->score = score;
    revive->bestText_ = best;

    revive->texts.decoration = UiKit::MakeText(scene, root, "decoration", {0, 170}, {1000, 150}, "CONTINUE?",
                                               120, UiKit::Colors::kWhite);

    // The glow behind the ring, then the ring with the progress reached in its middle.
    Node* glow = UiKit::MakeNode(scene, root, "decoration1", {0, -100}, {900, 900});
    auto* glowImage = glow->gameObject->AddComponent<engine::Image>();
    glowImage->sprite = engine::Resources::LoadTexture("UI/star");
    glowImage->color = kGlow;
    glowImage->raycastTarget = false;
    revive->decoration1 = glow;
    revive->decoration2 = UiKit::MakeRing(scene, root, "decoration2", {0, -100}, 360, UiKit::Colors::kGreen,
                                          {0.12f, 0.1f, 0.24f, 1}, 34);
    // Made after the ring, at nearly the same centre, so that the number is drawn over it.
    revive->texts.complete =
        UiKit::MakeText(scene, root, "complete", {0, -70}, {300, 130}, "^1%", 100, UiKit::Colors::kWhite);
    // A child of the percentage, so it grows and disappears together with it.
    UiKit::MakeText(scene, revive->texts.complete->gameObject, "caption", {0, -88}, {300, 50}, "COMPLETED",
                    34, {1, 1, 1, 0.7f})
        ->autocreate = true;

    UiKit::ButtonStyle action;
    action.face = UiKit::Colors::kGreen;
    action.fontSize = 84;
    revive->buttons.action = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "action", {0, 350}, {640, 150}, "REVIVE", "video", action),
        UiKit::kBottom);
    revive->buttons.action->pointerClick.push_back([revive] { revive->OnAction(); });

    UiKit::ButtonStyle close;
    close.face = {1, 1, 1, 0.14f};
    close.fontSize = 52;
    close.shadow = false;
    revive->buttons.close = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "close", {0, 400}, {440, 90}, "NO THANKS", "", close), UiKit::kBottom);
    revive->buttons.close->pointerClick.push_back([revive] { revive->OnClose(); });

    auto* sound = root->AddComponent<engine::AudioSource>();
    // The clip is generated in code, so no sound file is loaded for it.
    sound->clip = engine::AudioClip::Tone(660, 0.35f, 0.35f, "revive");
    revive->audio.revive = sound;
    return revive;
}

// The negated test sends NaN to 0 as well as zero and negative values, since a NaN must not reach
// the cast. The small addition keeps a product just under a whole number from losing a point.
// Rounding is down: 0.999 gives 99, not 100.
int Revive::PercentOf(float progress) {
    if (!(progress > 0)) return 0;
    return static_cast<int>(std::floor(progress * 100.0f + 1e-4f));
}

bool Revive::CustomShow() {
    Controller* c = controller;
    if (c && c->environment) UiKit::FadeShade(c->environment->background, 0.25f, 0.8f);
    Create(true);
    OnShow();
    // An earlier showing may have ended after a video request, which leaves this true; OnAction
    // would then ignore each press.
    waitingVideo_ = false;
    Sound::Play(audio.revive);

    // The count-down is the only way out when no button is used: a remote value must not make
    // it endless (or instant).
    const float P =
        RemoteConfig::Parameters::GetFloat(kProgressKey, kDefaultProgress, kMinProgress, kMaxProgress);
    // Here the lower bound is 0: the button may start to appear at once, while the ring keeps its
    // own minimum.
    const float D = RemoteConfig::Parameters::GetFloat(kCloseDelayKey, kDefaultCloseDelay, 0, kMaxProgress);
    Counter* counter = c ? c->counter : nullptr;

    if (Text* t = texts.score) {
        t->Create(true);
        t->StopTweens(false);
        t->SetData(counter ? counter->values.score.current : 0);
        Node_Color::SetFade(t, 1);
        // Put back before the relative move, which ends at -500. Without this the score would
        // climb by another 200 in each showing.
        Node_Position::SetPosition(t, 0, -300);
        Delay(t, 0);
        MoveBy(t, 0.6f, 0, -200).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(t);
    }
    // Grows a text from nothing after its delay. CustomHide leaves these texts faded to 0, so the
    // fade has to be set to 1 again or they would grow unseen.
    auto popIn = [](Text* t, float delay) {
        if (!t) return;
        t->Create(true);
        t->StopTweens(false);
        Node_Color::SetFade(t, 1);
        Node_Scale::SetScale(t, 0);
        Delay(t, delay);
        Scale(t, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(t);
    };
    popIn(texts.decoration, 0.7f);
    popIn(texts.complete, 1.0f);
    if (texts.complete) texts.complete->SetData(PercentOf(counter ? counter->GetLevelProgress() : 0));
    if (bestText_) {
        bestText_->SetData(counter ? counter->values.score.best : 0);
        // Comes after SetData, as the row is fitted to the text just written.
        if (score && score->gameObject)
            UiKit::FitIconRow(score->gameObject->FindChild("crown"), bestText_->gameObject,
                              score->gameObject);
    }

    UiKit::Entrance(score, {0, -700}, 0.5f, {0, 50});
    UiKit::Entrance(buttons.action, {0, 350}, 1.0f, {0, 200});

    if (Button* close = buttons.close) {
        close->Create(true);
        close->StopTweens(false);
        Node_Color::SetFade(close, 0);
        Node_Position::SetPosition(close, 0, 400);
        // The button is still invisible, so it must not take a tap meant for something else. It is
        // enabled when its fade ends, D + 0.6 s after the start.
        close->DisableInteractions();
        Delay(close, D);
        Fade(close, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        ::Finish(close, [close] { close->EnableInteractions(); });
        Sequence(close);
    }

    if (Node* glow = decoration1) {
        glow->Create(true);
        glow->StopTweens(false);
        Node_Color::SetFade(glow, 0);
        Node_Rotation::SetRotation(glow, 0.0f);
        Delay(glow, 0.5f);
        Fade(glow, 0.6f, 0.3f).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(glow);
        if (!Accessibility::ReducedMotion()) {
            // The turn loops, so it is a sequence of its own beside the fade, which ends. The
            // incremental loop goes on from the angle reached instead of jumping back.
            RotateBy(glow, 1, 10).SetEase(Ease::Linear);
            Loops(glow, engine::LoopType::Incremental);
            Sequence(glow);
        }
    }

    // The count-down: the ring's fill is the offer's only timer.
    if (Node* ring = decoration2) {
        ring->Create(true);
        ring->StopTweens(false);
        Node_Color::SetFade(ring, 0);
        Node_Progress::SetProgress(ring, 1);
        Fade(ring, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        // Starts after the 0.6 s fade and runs linearly, so the fill is the share of P that is
        // left: with P = 5 the ring is half full 3.1 s after the start.
        Progress(ring, P, 0).SetEase(Ease::Linear);
        ::Finish(ring, [this] { OnClose(); });
        Sequence(ring);
        // A tick for each second the ring has left.
        for (int k = 0; k < static_cast<int>(P); ++k) {
            Delay(ring, k == 0 ? 0.0f : 1.0f);
            ::Finish(ring, [] { SoundEffects::Play(SoundEffects::Effect::COUNTDOWN); });
        }
        Sequence(ring);
    } else {
        // As long as the ring's fade and emptying together, so the offer lasts the same time
        // without a ring.
        Delay(this, 0.6f + P);
        ::Finish(this, [this] { OnClose(); });
        Sequence(this);
    }
    return true;
}

bool Revive::CustomHide() {
    for (Node* n : {static_cast<Node*>(texts.decoration), static_cast<Node*>(texts.complete), decoration1,
                    decoration2}) {
        if (!n || !n->IsCreated()) continue;
        // For the ring this also ends the count-down, which could otherwise call OnClose during
        // the exit.
        n->StopTweens(false);
        Fade(n, 0.2f, 0);
        Sequence(n);
    }
    UiKit::Exit(buttons.close, 0, {0, -100});
    UiKit::Exit(buttons.action, 0.1f, {0, -100});
    Sound::Stop(audio.revive);
    // Ends the count-down used when there is no ring, before this node gets its exit delay.
    StopTweens(false);
    // Longer than the 0.2 s fades above, so they finish before the screen is destroyed.
    Delay(this, 0.3f);
    ::Finish(this, [this] {
        Destroy(true);
        OnHide();
    });
    Sequence(this);
    return true;
}

void Revive::OnHide() {
    Screen::OnHide();
    // The best score panel has no exit of its own in CustomHide; it stays until this point.
    if (score) score->Destroy(true);
    if (buttons.action) buttons.action->Destroy(true);
    if (buttons.close) buttons.close->Destroy(true);
}

void Revive::OnAction() {
    // One request at a time: a second press while the video is asked for would revive twice.
    if (waitingVideo_ || !IsCreated()) return;
    waitingVideo_ = true;
    // Both forms of the count-down are stopped, the ring's and the one on this node, so the offer
    // cannot run out during the video.
    if (decoration2) decoration2->StopTweens(false);
    StopTweens(false);
    // The count-down is stopped while the answer is awaited: the screen must not wait for ever.
    const int32_t request = ++request_;
    ::Pause::Stop(kAnswerTimer);
    ::Pause::Delay(kAnswerTimeout, kAnswerTimer, [this, request] {
        // Does nothing if an answer has already raised request_ or the screen has gone in the
        // meantime.
        if (request != request_ || !waitingVideo_ || !IsCreated()) return;
        engine::Log::Warning("REVIVE: no answer to the video request in " +
                             std::to_string(static_cast<int>(kAnswerTimeout)) + " s, closing the offer");
        // Raised before closing, so an answer that still arrives carries an old number and is
        // dropped. If this request was 4, request_ is now 5.
        ++request_;
        OnClose();
    });
    ScreenServices::ShowRewarded(
        controller, ScreenServices::Reward::REVIVE,
        [this, request](bool completed) {
            if (request != request_) return;  // timed out already
            // Raising the number lets an answer count once: a second call with the same request
            // fails the check above and cannot revive again.
            ++request_;
            ::Pause::Stop(kAnswerTimer);
            if (completed) {
                OnRevived();
            } else {
                // A video that was not completed leads out of the screen; the close is handed to
                // Refuse as its follow-up.
                UiKit::Refuse(buttons.action, [this] { OnClose(); });
            }
        },
        [this](bool waiting) {
            // The call with true leaves the buttons as they are. The one with false locks both, so
            // neither can be pressed before the answer comes.
            if (waiting) return;
            if (buttons.action) buttons.action->DisableInteractions();
            if (buttons.close) buttons.close->DisableInteractions();
        });
}

void Revive::OnClose() {
    Hide([this] {
        Controller* c = controller;
        if (!c) return;
        // With a completed mission the reward popup takes over the way to FINISH, hence the
        // return. If that popup is absent, control falls through to the state change below, so the
        // game does not stay in this state.
        if (ScreenServices::MissionComplete(c)) {
            if (auto* reward = c->popups.currency.mission) {
                reward->Show();  // its close enters FINISH
                return;
            }
        }
        c->ChangeState(State::FINISH);
    });
}

void Revive::OnRevived() {
    Node* fg = controller && controller->environment ? controller->environment->foreground : nullptr;
    // The steps are nested to keep their order: the hide starts from the callback given to
    // WhiteOut, and the plate is reset from the callback given to Hide, so the change happens
    // behind the white.
    auto afterWhiteOut = [this] {
        Hide([this] {
            Controller* c = controller;
            if (!c) return;
            // The environment is tested again, as this runs later than the lookup of fg, and null
            // is passed on when it is absent.
            UiKit::WhiteAway(c->environment ? c->environment->foreground : nullptr);
            ScreenServices::ResetBallPlate(c);
            c->ChangeState(State::PREPARE);
            c->PauseFor("revive");
            if (Node* bg = c->environment ? c->environment->background : nullptr) {
                // Tweens already running on the background are stopped, so that an older fade does
                // not fight with the new one over the same shade.
                bg->StopTweens(false);
                UiKit::FadeShade(bg, 0.2f, 0.8f);
            }
        });
    };
    UiKit::WhiteOut(fg, std::move(afterWhiteOut));
}

}  // namespace Screens
