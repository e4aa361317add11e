/*
 * Builds the layered button body from kit images, then gives a finished Button its click sound and
 * press scale. The Button subclass has to be added between the two steps, because ButtonFeel works
 * on an existing component and its object.
 */
#include "screens/RewardLook.h"

#include <memory>

#include "engine/Audio.h"
#include "screens/UiKit.h"

namespace RewardLook {

engine::GameObject* ButtonBody(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                               engine::Vec2 position, engine::Vec2 size, engine::Color face,
                               engine::Image** faceImage, bool shadow) {
    engine::GameObject* go = scene.CreateObject(name, parent);
    UiKit::AddRect(go, {0.5f, 0.5f}, position, size);
    go->AddComponent<engine::CanvasGroup>();
    if (shadow) UiKit::MakeImage(scene, go, "shadow", {0, -14}, size, UiKit::Darker(face, 0.55f), "", true);
    engine::Image* image = UiKit::MakeImage(scene, go, "face", {0, 0}, size, face, "", true);
    if (faceImage) *faceImage = image;
    go->AddComponent<engine::Selectable>();
    // For a size of 400 x 100 the gloss is 370 x 34 and sits 18 above the centre.
    UiKit::MakeImage(scene, go, "gloss", {0, size.y * 0.18f}, {size.x - size.y * 0.3f, size.y * 0.34f},
                     {1, 1, 1, 0.16f}, "", true);
    return go;
}

void ButtonFeel(Button* button) {
    // Held weakly, so buttons share one clip while some owner keeps it alive; once it is gone, the
    // next call makes the tone again.
    static std::weak_ptr<engine::AudioClip> shared;
    std::shared_ptr<engine::AudioClip> click = shared.lock();
    if (!click) shared = click = engine::AudioClip::Tone(1320, 0.04f, 0.25f, "ui.click");
    auto* sound = button->gameObject->AddComponent<engine::AudioSource>();
    sound->clip = click;
    button->buttonAudio.onPointerClick = sound;
    button->buttonScale.onPointerDown = {0.92, 0.08};
    button->buttonScale.onPointerUp = {1.0, 0.1};
    button->buttonScale.onPointerExit = {1.0, 0.1};
}

}  // namespace RewardLook
