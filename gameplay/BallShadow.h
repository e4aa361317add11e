#pragma once
// A soft round shadow on the plate under the ball: smaller and fainter as the ball rises, and
// gone while the ball is over a gap, where there is nothing for it to fall on.
#include "engine/GameObject.h"
#include "engine/Scene.h"

class Character;
namespace engine {
class MeshRenderer;
}

class BallShadow : public engine::Behaviour {
public:
    static constexpr float kAlpha = 0.5f;  // under a ball resting on its plate
    static constexpr float kSize = 0.95f;  // diameter, in ball diameters
    static constexpr float kFade = 6.0f;   // height above the plate at which it has gone

    Character* ball = nullptr;
    engine::MeshRenderer* disc = nullptr;

    static BallShadow* Build(engine::Scene& scene, engine::GameObject* parent, Character* ball);
    void LateUpdate() override;

    // The plate top under world point (x, z), or false over a gap.
    bool PlateTopUnder(float x, float z, float& top) const;
};
