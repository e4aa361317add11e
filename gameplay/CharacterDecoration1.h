#pragma once
// The landing splash the ball leaves on a plate: droplets thrown outwards (`splash`) and a few
// heavier drops (`drop`), tinted with the environment's effect colour. Pooled; it goes back to
// its pool by itself once its particles are gone.
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "framework/Entity.h"

class CharacterDecoration1 : public Entity {
public:
    engine::ParticleSystem* splash = nullptr;
    engine::ParticleSystem* drop = nullptr;

    static CharacterDecoration1* Build(engine::Scene& scene, engine::GameObject* parent);
    static engine::Prefab Prefab();

    virtual void OnSplash();
    void Update() override;  // back to the pool when the particles have stopped
    void OnDestroy() override;

private:
    bool played_ = false;
};
