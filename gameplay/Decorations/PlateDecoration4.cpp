/*
 * Pairs two particle bursts under one element and restarts both on each spawn. The counts, 24 and
 * 10, are fixed in Build.
 */
#include "gameplay/Decorations/PlateDecoration4.h"

#include "gameplay/Effects/Burst.h"

PlateDecoration4* PlateDecoration4::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("PlateDecoration4", parent);
    auto* d = go->AddComponent<PlateDecoration4>();
    Effects::Burst* main = Effects::Burst::Build(scene, go, "Main", {1.0f, 0.9f, 0.6f, 1}, 24);
    main->spreadAngle = 60;
    Effects::Burst* child = Effects::Burst::Build(scene, go, "Child", {1, 1, 1, 1}, 10);
    child->startSpeedMin = 0.5f;
    child->startSpeedMax = 1.5f;
    // Without gravity the child's slower particles drift straight out while the main ones fall.
    child->gravityModifier = 0;
    d->main = main;
    d->child = child;
    return d;
}

void PlateDecoration4::OnCreate() {
    Element::OnCreate();
    // The cast yields null for an unset pointer or a system that is not a Burst, and that entry is
    // skipped.
    for (engine::ParticleSystem* p : {main, child})
        if (auto* b = dynamic_cast<Effects::Burst*>(p)) b->Restart();
}
