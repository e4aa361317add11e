#pragma once
// A one-system effect of the ball, tinted with the effect colour; the start-up warm-up makes the
// first one. Pooled; it goes back to its pool by itself once its particles are gone.
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "framework/Entity.h"

class CharacterDecoration2 : public Entity {
public:
    engine::ParticleSystem* particle = nullptr;

    static CharacterDecoration2* Build(engine::Scene& scene, engine::GameObject* parent);
    static engine::Prefab Prefab();

    virtual void OnSplash();
    void Update() override;
    void OnDestroy() override;

private:
    bool played_ = false;
};
