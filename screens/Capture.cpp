/*
 * Shows a picture of the scene on a card and offers to share it for gems. CustomShow takes the
 * picture into a texture this screen owns, then starts the flash, card and button animations. Both
 * ways out, a successful share and the close button, set leaving_, call Hide and change the
 * controller to FINISH in its callback; only the share pays. OnHide then clears the card and frees
 * the texture, so each showing starts without a picture.
 */
#include "screens/Capture.h"

#include "application/Controller.h"
#include "application/Environment.h"
#include "engine/Audio.h"
#include "engine/Components.h"
#include "engine/Renderer.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Sound.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "platform/Media.h"
#include "screens/Finish.h"
#include "screens/Process.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

namespace Screens {

using State = ::Controller::State;
using engine::Ease;
using UiKit::Colors::kWhite;

namespace {
// At scale 0.62 the picture measures 334.8 x 595.2, and the 40 added to the panel leaves a white
// border of 20 on each side.
constexpr engine::Vec2 kCard{540, 960};  // the picture's shape, a phone screen
constexpr float kCardScale = 0.62f;
constexpr engine::Color kPlaceholder{0.3f, 0.2f, 0.5f, 1};  // the card where there is no picture
}  // namespace

Capture* Capture::Build(engine::Scene& scene, engine::GameObject* parent) {
    auto* capture = UiKit::MakeFullScreen<Capture>(scene, parent, "Capture");
    engine::GameObject* root = capture->gameObject;
    // All but clear: the environment's own shade dims the scene; this only takes the presses.
    capture->background = UiKit::MakeBackdrop(scene, root, {0, 0, 0, 0.01f});

    capture->decoration1 = UiKit::MakeNode(scene, root, "decoration1", {-360, 640}, {220, 220});
    capture->decoration2 = UiKit::MakeNode(scene, root, "decoration2", {380, -560}, {180, 180});
    // Decoration only: with raycastTarget off they take no presses from the buttons.
    for (Node* d : {capture->decoration1, capture->decoration2}) {
        auto* img = d->gameObject->AddComponent<engine::Image>();
        img->color = {1, 0.86f, 0.35f, 0.22f};
        img->rounded = true;
        img->raycastTarget = false;
    }

    Node* card = UiKit::MakePanel(scene, root, "element", {0, 200},
                                  {kCard.x * kCardScale + 40, kCard.y * kCardScale + 40}, kWhite, true, true);
    capture->element = card;
    capture->picture = UiKit::MakeNode(scene, card->gameObject, "picture", {0, 0},
                                       {kCard.x * kCardScale, kCard.y * kCardScale});
    auto* pic = capture->picture->gameObject->AddComponent<engine::Image>();
    pic->color = kPlaceholder;
    pic->raycastTarget = false;
    UiKit::SetLive(capture->picture);

    UiKit::ButtonStyle share;
    share.face = UiKit::Colors::kOrange;
    share.fontSize = 58;
    share.iconSize = 80;
    // The 150 in the label is plain text, while OnAction pays kReward; change the two together.
    capture->buttons.action =
        UiKit::MakeButton(scene, root, "action", {0, -700}, {560, 160}, "SHARE +150", "gem", share);
    capture->buttons.action->pointerClick.push_back([capture] { capture->OnAction(); });
    UiKit::ButtonStyle close;
    close.face = UiKit::Colors::kGrey;
    close.iconSize = 70;
    capture->buttons.close =
        UiKit::Anchored(UiKit::MakeButton(scene, root, "close", {-110, -270}, {120, 120}, "", "close", close),
                        UiKit::kTopRight);
    capture->buttons.close->pointerClick.push_back([capture] { capture->OnClose(); });

    // Built after the card and the buttons so that it covers them, yet it takes no presses, so it
    // can't block a button while it fades.
    Node* flash = UiKit::MakeNode(scene, root, "flash", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(flash->gameObject);
    auto* white = flash->gameObject->AddComponent<engine::Image>();
    white->color = kWhite;
    white->raycastTarget = false;
    capture->flash = flash;

    auto* sound = root->AddComponent<engine::AudioSource>();
    sound->clip = engine::AudioClip::Tone(2200, 0.12f, 0.35f, "capture.shutter");
    capture->audio.capture = sound;
    return capture;
}

Capture::~Capture() {
    // Covers a screen destroyed while still showing; after OnHide the pointer is already null.
    engine::Renderer::DestroyTexture(texture_);  // the picture is this screen's own texture
}

void Capture::TakePicture() {
    // The share camera's view right now, shown on the card: the capture's own colour image, with
    // no copy made or read back (a share captures its picture again).
    Controller* c = controller;
    if (!c || !engine::Renderer::Ready()) return;
    engine::Texture* taken = nullptr;
    // On failure it returns before anything is touched, so the card keeps its placeholder colour.
    // On success `taken` passes to this screen, which must destroy it.
    if (!Popups::Process::CaptureShareView(c, &taken)) return;
    engine::Renderer::DestroyTexture(texture_);
    texture_ = taken;
    if (picture)
        if (auto* img = picture->gameObject->GetComponent<engine::Image>()) {
            // The new picture replaces the old pointer in the same call that freed the old
            // texture. White tint shows the picture in its own colours instead of the
            // placeholder's.
            img->sprite = texture_;
            img->color = kWhite;
        }
}

bool Capture::CustomShow() {
    // The screen object is reused, so without this reset both buttons would stay dead after the
    // first exit.
    leaving_ = false;
    Create(true);
    OnShow();
    if (controller && controller->environment)
        UiKit::FadeShade(controller->environment->background, 0.25f, 0.8f);
    TakePicture();
    if (background) background->Create(true);
    if (flash) {
        flash->Create(true);
        flash->StopTweens(false);
        Node_Color::SetFade(flash, 1);
        // Full white for 0.05 s, then 0.3 s of fading; the flash removes itself after 0.35 s.
        // StopTweens first drops what an earlier showing may have left.
        Delay(flash, 0.05f);
        Fade(flash, 0.3f, 0);
        ::Finish(flash, [f = flash] { f->Destroy(true); });
        Sequence(flash);
    }
    if (audio.capture) Sound::Play(audio.capture);
    if (element) {
        element->Create(true);
        element->StopTweens(false);
        // CustomHide leaves the card small, low, tilted and faded out, so scale, position,
        // rotation and fade are all set again before the entrance.
        Node_Color::SetFade(element, 0);
        Node_Scale::SetScale(element, 1);
        Node_Position::SetPosition(element, 0, 400);
        Node_Rotation::SetRotation(element, 0, 0, 0);
        // Each Sequence closes its own chain, so the move, fade and tilt run side by side for 0.6
        // s; in a single chain they would follow one another.
        Move(element, 0.6f, 0, 200, 0).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(element);
        Fade(element, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(element);
        Rotate(element, 0.6f, 4).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(element);
    }
    for (Node* d : {decoration1, decoration2})
        if (d)
            UiKit::Entrance(d, {Node_Position::GetPositionX(d), Node_Position::GetPositionY(d)}, 0.1f,
                            {0, 0});
    UiKit::Entrance(buttons.action, {0, -900}, 0.1f, {0, 200});
    if (Button* close = buttons.close) {
        close->Create(true);
        close->StopTweens(false);
        // The button takes no presses until it is fully visible, 0.8 s after the start (0.5 s of
        // delay and 0.3 s of fade), so a hasty tap can't close the screen before the picture is
        // seen.
        close->DisableInteractions();
        Node_Color::SetFade(close, 0);
        Delay(close, 0.5f);
        Fade(close, 0.3f, 1);
        ::Finish(close, [close] { close->EnableInteractions(); });
        Sequence(close);
    }
    return true;
}

bool Capture::CustomHide() {
    UiKit::Exit(buttons.action, 0, {0, -200});
    UiKit::Exit(buttons.close, 0, {0, 100});
    for (Node* d : {decoration1, decoration2}) UiKit::Exit(d, 0, {0, 0});
    if (element && element->IsCreated()) {
        // The card shrinks towards the finish screen's share offer.
        element->StopTweens(false);
        // Three chains again, run together: the card moves down to y -530 while it shrinks to 0.18
        // and fades.
        Move(element, 0.3f, 0, -530, 0).SetEase(Ease::InSine);
        Sequence(element);
        Scale(element, 0.3f, 0.18f).SetEase(Ease::InSine);
        Sequence(element);
        Fade(element, 0.3f, 0);
        Sequence(element);
    }
    StopTweens(false);
    // Matches the 0.3 s of the card's tweens; a shorter time would cut them off.
    RemoveAfter(0.3f);
    return true;
}

void Capture::OnHide() {
    Screen::OnHide();
    for (Node* n : {static_cast<Node*>(buttons.action), static_cast<Node*>(buttons.close), element, flash})
        if (n) n->Destroy(true);
    // The picture (2 MB of texture) is taken anew at the next showing; a share re-captures it.
    if (picture)
        if (auto* img = picture->gameObject->GetComponent<engine::Image>()) {
            // The image lets go of the texture before it is destroyed, so it never points to a
            // freed one.
            img->sprite = nullptr;
            img->color = kPlaceholder;
        }
    engine::Renderer::DestroyTexture(texture_);
    // Cleared so that neither the destructor nor the next TakePicture frees the same texture
    // again.
    texture_ = nullptr;
}

void Capture::OnAction() {
    if (leaving_) return;
    // Disabled until the share reports back, so a second tap can't start another share and collect
    // the reward twice.
    if (buttons.action) buttons.action->DisableInteractions();
    ScreenServices::Share(controller, [this](bool ok) {
        // A failed share pays nothing and gives the button back for another try; leaving_ stays as
        // it was, so the screen remains usable.
        if (!ok) {
            if (buttons.action) buttons.action->EnableInteractions();
            UiKit::Refuse(buttons.action);
            return;
        }
        leaving_ = true;
        ScreenServices::PayGems(controller, kReward);
        ScreenServices::ReportShareIncome(kReward);
        if (buttons.close) buttons.close->DisableInteractions();
        // Set before Hide, so the finish screen already has the reset counter when its state
        // begins.
        if (controller && controller->screens.finish)
            controller->screens.finish->counterShareButtonElapsed = 0;
        Hide([this] {
            if (controller) controller->ChangeState(State::FINISH);
        });
    });
}

void Capture::OnClose() {
    if (leaving_) return;
    leaving_ = true;
    // The state changes in Hide's callback and not here, so the finish state follows the hiding
    // instead of starting beside it. No gems are paid on this path.
    Hide([this] {
        if (controller) controller->ChangeState(State::FINISH);
    });
}

}  // namespace Screens
