#pragma once
// A spike: a dark stepped pyramid with a trigger tagged "SPIKE". Out of sight (y -1000) while
// it is not placed; leaves its plate when it goes back to its pool.
#include "engine/Scene.h"
#include "gameplay/Decorations/Element.h"

class Obstacle : public Element {
public:
    static constexpr const char* kTag = "SPIKE";
    static constexpr float kHiddenY = -1000.0f;

    static Obstacle* Build(engine::Scene& scene, engine::GameObject* parent);
    void OnCreate() override;
    void OnDestroy() override;
};
