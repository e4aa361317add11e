#pragma once
// A node that only carries a particle system, replayed each time it is taken from its pool.
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "framework/Node.h"

class ParticleDecoration : public Node {
public:
    engine::ParticleSystem* particle = nullptr;
    int burst = 24;

    static ParticleDecoration* Build(engine::Scene& scene, engine::GameObject* parent);
    void OnCreate() override;
};
