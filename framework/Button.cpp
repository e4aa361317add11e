/*
 * Turns pointer events into button actions and feedback. The handlers that take an event check
 * `interactable` and pass on to the overload without arguments, which runs its action list, if
 * that event has one, before the sound, sprite and scale steps. Those steps end in the shared
 * helpers at the bottom, which skip whatever is not set up. A held flag links press and release to
 * Update, which repeats the move actions while the button is down.
 */
#include "framework/Button.h"

#include "framework/Sound.h"
#include "framework/SoundEffects.h"
#include "framework/Tweens.h"

// Pointer-system handlers: the held flag follows the pointer whatever the interaction state.
void Button::OnPointerDown(const engine::PointerEvent&) {
    // Set even on a disabled button, so one enabled while still held starts its move actions at
    // the next Update.
    active = true;
    if (interactable) OnPointerDown();
}
void Button::OnPointerUp(const engine::PointerEvent&) {
    // Cleared before the test: a button disabled during its own press would otherwise stay held
    // and resume its move actions once enabled again.
    active = false;
    if (interactable) OnPointerUp();
}
void Button::OnPointerClick(const engine::PointerEvent&) {
    if (interactable) OnPointerClick();
}
void Button::OnPointerEnter(const engine::PointerEvent&) {
    if (interactable) OnPointerEnter();
}
void Button::OnPointerExit(const engine::PointerEvent&) {
    if (interactable) OnPointerExit();
}
void Button::OnSelect(const engine::PointerEvent&) {
    if (interactable) OnSelect();
}

void Button::OnPointerEnter() {
    OnPointerEnterAudio();
    OnPointerEnterSprites();
    OnPointerEnterScale();
}
void Button::OnPointerExit() {
    OnPointerExitAudio();
    OnPointerExitSprites();
    OnPointerExitScale();
}
void Button::OnPointerDown() {
    RunList(pointerDown);
    OnPointerDownAudio();
    OnPointerDownSprites();
    OnPointerDownScale();
}
void Button::OnPointerUp() {
    RunList(pointerUp);
    OnPointerUpAudio();
    OnPointerUpSprites();
    OnPointerUpScale();
}
void Button::OnPointerClick() {
    RunList(pointerClick);
    OnPointerClickAudio();
    OnPointerClickSprites();
    OnPointerClickScale();
}
void Button::OnPointerMove() {
    RunList(pointerMove);
}
void Button::OnSelect() {
    OnSelectAudio();
    OnSelectSprites();
    OnSelectScale();
}

void Button::OnPointerEnterAudio() {
    PlayAudio(buttonAudio.onPointerEnter);
}
void Button::OnPointerExitAudio() {
    PlayAudio(buttonAudio.onPointerExit);
}
void Button::OnPointerDownAudio() {
    PlayAudio(buttonAudio.onPointerDown);
}
void Button::OnPointerUpAudio() {
    PlayAudio(buttonAudio.onPointerUp);
}
void Button::OnPointerClickAudio() {
    // Only the click has a fallback sound; the other events stay silent without a source.
    if (buttonAudio.onPointerClick)
        PlayAudio(buttonAudio.onPointerClick);
    else
        SoundEffects::Play(SoundEffects::Effect::TAP);
}
void Button::OnSelectAudio() {
    PlayAudio(buttonAudio.onSelect);
}

void Button::OnPointerEnterSprites() {
    ShowSprite(buttonSprites.onPointerEnter);
}
void Button::OnPointerExitSprites() {
    // The enabled picture stands in until OnStart has filled the exit sprite.
    ShowSprite(buttonSprites.onPointerExit ? buttonSprites.onPointerExit : buttonSprites.onEnabled);
}
void Button::OnPointerDownSprites() {
    ShowSprite(buttonSprites.onPointerDown);
}
void Button::OnPointerUpSprites() {
    ShowSprite(buttonSprites.onPointerUp);
}
void Button::OnPointerClickSprites() {
    ShowSprite(buttonSprites.onPointerClick);
}
void Button::OnSelectSprites() {
    ShowSprite(buttonSprites.onSelect);
}

void Button::OnPointerEnterScale() {
    RunScale(buttonScale.onPointerEnter);
}
void Button::OnPointerExitScale() {
    RunScale(buttonScale.onPointerExit);
}
void Button::OnPointerDownScale() {
    RunScale(buttonScale.onPointerDown);
}
void Button::OnPointerUpScale() {
    RunScale(buttonScale.onPointerUp);
}
void Button::OnPointerClickScale() {
    RunScale(buttonScale.onPointerClick);
}
void Button::OnSelectScale() {
    RunScale(buttonScale.onSelect);
}

void Button::OnInteractionsEnable() {
    ShowSprite(buttonSprites.onEnabled);
    // Keeps the engine's own selectable in step with this class's flag.
    if (components.button) components.button->interactable = true;
}
void Button::OnInteractionsDisable() {
    ShowSprite(buttonSprites.onDisabled);
    if (components.button) components.button->interactable = false;
}
void Button::EnableInteractions() {
    interactable = true;
    OnInteractionsEnable();
}
void Button::DisableInteractions() {
    interactable = false;
    OnInteractionsDisable();
}
void Button::SetInteractions(bool on) {
    if (on)
        EnableInteractions();
    else
        DisableInteractions();
}

// Takes the picture shown at this moment as the enabled look, the UI image coming before the
// sprite renderer. Disabling the button earlier would make its disabled sprite the enabled one.
void Button::OnStart() {
    engine::Texture* picture = nullptr;
    if (components.imageRenderer)
        picture = components.imageRenderer->sprite;
    else if (components.spriteRenderer)
        picture = components.spriteRenderer->sprite;
    buttonSprites.onEnabled = picture;
    if (!buttonSprites.onPointerUp) buttonSprites.onPointerUp = picture;
    if (!buttonSprites.onPointerExit) buttonSprites.onPointerExit = picture;
}

void Button::OnCreate() {
    active = false;
}

void Button::Start() {
    // The test against `this` matters because the button is a Node too and would otherwise find
    // itself.
    if (gameObject)
        for (auto& c : gameObject->Components())
            if (c.get() != this && dynamic_cast<Node*>(c.get())) return;  // the other node owns the lifecycle
    Node::Start();
}

void Button::Update() {
    // Runs every frame while held, whether or not the pointer has moved.
    if (active && interactable) OnPointerMove();
}

void Button::PlayAudio(engine::AudioSource* source) {
    if (source && Sound::IsEnabled()) source->Play();
}

void Button::ShowSprite(engine::Texture* sprite) {
    // An unset sprite keeps the current picture, so states without art do not blank the button.
    if (!sprite) return;
    if (components.spriteRenderer) components.spriteRenderer->sprite = sprite;
    if (components.imageRenderer) components.imageRenderer->sprite = sprite;
}

void Button::RunScale(const ButtonScaleParameter& p) {
    // A scale of zero means no animation for this event, not shrinking to nothing.
    if (p.scale == 0) return;
    // Ends the previous button tween first, so a quick press and release do not leave two
    // competing over the scale.
    StopTween(kButtonAnimation);
    Scale(this, static_cast<float>(p.time), static_cast<float>(p.scale));
    Name(this, kButtonAnimation);
    Sequence(this);
}

void Button::RunList(const std::vector<engine::Action>& list) {
    // Actions run in list order, and empty entries are passed over.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]) list[i]();
}
