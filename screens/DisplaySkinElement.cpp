/*
 * Runs a tappable card that grows in with Show, shrinks away with Hide and is redrawn by
 * OnUpdateData. Build wires the parts and stores the controller, through which the later methods
 * reach the counter (stages done, plate index), the environment (skin in use, textures) and the
 * skin popup. OnUpdateData does nothing until both counter and environment exist, and it draws
 * into the nodes that Build made.
 */
#include "screens/DisplaySkinElement.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "economy/UnlockSkin.h"
#include "engine/Components.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/UiKit.h"

using engine::Ease;

namespace {
// Build anchors the card here and Show puts it back here, so both take the position from one
// place.
constexpr float kX = 120, kY = -330;
}

DisplaySkinElement* DisplaySkinElement::Build(engine::Scene& scene, engine::GameObject* parent,
                                              Controller* controller) {
    engine::GameObject* go = scene.CreateObject("DisplaySkinElement", parent);
    // Top left under the present, clear of the scores and the cross-promotion at the right.
    UiKit::AddRect(go, {0, 1}, {kX, kY}, {170, 170});
    go->AddComponent<engine::CanvasGroup>();
    UiKit::MakeImage(scene, go, "face", {0, 0}, {170, 170}, UiKit::Colors::kPanel, "", true);
    go->AddComponent<engine::Selectable>();
    auto* card = go->AddComponent<DisplaySkinElement>();
    card->controller = controller;
    // The card rests at scale 0.9, where Show ends, so a press dips to 0.85 and a release returns
    // to 0.9 rather than 1.
    card->buttonScale.onPointerDown = {0.85, 0.08};
    card->buttonScale.onPointerUp = {0.9, 0.1};
    card->pointerClick.push_back([card] { card->OnTap(); });

    card->elements.plate = UiKit::MakeNode(scene, go, "plate", {0, 6}, {116, 116});
    card->elements.plate->autocreate = true;
    UiKit::MakeImage(scene, card->elements.plate->gameObject, "face", {0, 0}, {116, 116},
                     engine::Color::White(), "", true);
    card->states.stage = UiKit::MakeNode(scene, go, "stage", {62, -62}, {70, 70});
    card->states.stage->autocreate = true;
    UiKit::MakeImage(scene, card->states.stage->gameObject, "pill", {0, 0}, {76, 76}, UiKit::Colors::kOrange,
                     "", true)
        ->roundness = 0.5f;
    card->states.stageText = UiKit::MakeText(scene, card->states.stage->gameObject, "text", {0, 0}, {76, 76},
                                             "", 44, UiKit::Colors::kWhite);
    card->states.stageText->autocreate = true;
    return card;
}

void DisplaySkinElement::OnStart() {
    Button::OnStart();
    // A starting value: OnUpdateData replaces the index with the plate skin in use before it looks
    // up a texture.
    item.index = 2001;
    item.state = Item::State::NORMAL;
    item.action = Item::Action::RANDOM;
    item.category = Item::Category::CURRENCY;
    item.type = Item::Type::PLATE;
    item.video = 3;
}

void DisplaySkinElement::Show() {
    Create(true);
    StopTweens(false);
    Node_Position::SetPosition(this, kX, kY);
    Node_Scale::SetScale(this, 0);
    EnableInteractions();
    Scale(this, 0.2f, 0.9f);
    Sequence(this);
}

void DisplaySkinElement::Hide() {
    if (!IsCreated()) return;
    // Taps are cut off first, so the card cannot open the popup while it shrinks. It is destroyed
    // when the 0.2 s shrink ends, not before.
    DisableInteractions();
    StopTweens(false);
    Scale(this, 0.2f, 0);
    ::Finish(this, [this] { Destroy(true); });
    Sequence(this);
}

void DisplaySkinElement::OnUpdateData() {
    Counter* counter = controller ? controller->counter : nullptr;
    Environment* env = controller ? controller->environment : nullptr;
    if (!counter || !env) return;
    // The badge counts down: with a StageMax of 5 and a stageCounter of 2 it shows 3.
    if (states.stageText)
        states.stageText->SetValue(std::to_string(counter->StageMax - counter->values.stageCounter));
    if (Node* badge = states.stage) {
        badge->StopTweens(false);
        Node_Scale::SetScale(badge, 1);
        Scale(badge, 0.3f, 1.5f).SetEase(Ease::InOutSine);
        Scale(badge, 0.3f, 1).SetEase(Ease::InOutSine);
        Loops(badge, 2, engine::LoopType::Restart);
        Sequence(badge);
    }
    item.index = env->index.plate;
    // The card previews the plate after the current one, wrapping at the skin's count: with 4
    // plates and plateIndex 3, n is 4 % 4 = 0. A count of -1 pins n to 0, and a count of 0 skips
    // the division.
    int32_t n = counter->values.plateIndex + 1;
    const int32_t count = env->GetCurrentSkin().plates;
    if (count == -1)
        n = 0;
    else if (count > 0)
        n %= count;
    if (Node* plate = elements.plate) {
        if (engine::GameObject* face = plate->gameObject->FindChild("face"))
            if (auto* image = face->GetComponent<engine::Image>())
                image->sprite = env->GetPlateTexture(item.index - Environment::kFirstSkinItem, n);
        plate->StopTweens(false);
        // The swing starts at -15, where the second rotation ends, so the loop repeats without a
        // jump.
        Node_Rotation::SetRotation(plate, -15);
        Rotate(plate, 3, 15).SetEase(Ease::InOutSine);
        Rotate(plate, 3, -15).SetEase(Ease::InOutSine);
        Loops(plate);
        Sequence(plate);
    }
    UiKit::Refuse(this);  // one shake says "look here"
}

void DisplaySkinElement::OnTap() {
    Popups::UnlockSkin* popup = controller ? controller->popups.unlock.skin : nullptr;
    Counter* counter = controller ? controller->counter : nullptr;
    if (!popup || !counter) return;
    using U = Popups::UnlockSkin::UnlockType;
    Controller* c = controller;
    // The popup's text depends on whether the next plate is already unlocked. The callback
    // captures the controller itself, so it does not reach through the card.
    popup->Show([c] { c->Resume(); },
                counter->IsPlateUnlock(counter->values.plateIndex + 1) ? U::UNLOCKED : U::NEXTSKIN);
}
