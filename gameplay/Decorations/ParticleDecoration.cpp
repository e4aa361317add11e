/*
 * Wraps one particle burst in a plain Node and restarts it on each OnCreate; lacking Element's
 * clean-up, it does not recycle itself by distance.
 */
#include "gameplay/Decorations/ParticleDecoration.h"

#include "gameplay/Effects/Burst.h"

ParticleDecoration* ParticleDecoration::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("ParticleDecoration", parent);
    auto* d = go->AddComponent<ParticleDecoration>();
    Effects::Burst* b = Effects::Burst::Build(scene, go, "Particle", {1.0f, 0.95f, 0.7f, 1}, d->burst);
    b->gravityModifier = 0.2f;
    d->particle = b;
    return d;
}

void ParticleDecoration::OnCreate() {
    // A null particle or another kind of system is skipped.
    if (auto* b = dynamic_cast<Effects::Burst*>(particle)) b->Restart();
}
