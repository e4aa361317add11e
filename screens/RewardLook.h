#pragma once
// Building blocks of the reward screens whose buttons are their own classes (the present and
// wheel buttons, the day tiles, the cross-promotion tile): the UI kit's rounded button look
// under any Button subclass.
#include <string>

#include "engine/Components.h"
#include "engine/Scene.h"
#include "framework/Button.h"

namespace RewardLook {

// A rectangle with the kit's shadow, face and gloss, ready to receive a Button; `face` and the
// returned face image let the caller recolour it per state.
engine::GameObject* ButtonBody(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                               engine::Vec2 position, engine::Vec2 size, engine::Color face,
                               engine::Image** faceImage = nullptr, bool shadow = true);
// The kit's click sound and press scale on a button.
void ButtonFeel(Button* button);

template <class T>
T* MakeButton(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
              engine::Vec2 position, engine::Vec2 size, engine::Color face,
              engine::Image** faceImage = nullptr, bool shadow = true) {
    engine::GameObject* go = ButtonBody(scene, parent, name, position, size, face, faceImage, shadow);
    T* button = go->AddComponent<T>();
    ButtonFeel(button);
    return button;
}

}  // namespace RewardLook
