#pragma once
// A splash-and-drop effect like CharacterDecoration1 that no code spawns; kept for its pool.
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "framework/Entity.h"

class CharacterDecoration3 : public Entity {
public:
    engine::ParticleSystem* splash = nullptr;
    engine::ParticleSystem* drop = nullptr;

    static CharacterDecoration3* Build(engine::Scene& scene, engine::GameObject* parent);
    static engine::Prefab Prefab();

    void Update() override;
    void OnDestroy() override;
};
