/*
 * Builds a small sphere pickup with a trigger and a halo, and detaches it from its parent when it
 * is destroyed. Classes that derive from it inherit that detaching.
 */
#include "gameplay/Decorations/Point.h"

#include "framework/Accessibility.h"

Point* Point::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("Point", parent);
    go->tag = kTag;
    auto* p = go->AddComponent<Point>();
    auto* trigger = go->AddComponent<engine::Collider>();
    trigger->isTrigger = true;
    trigger->center = {0, 0.4f, 0};
    trigger->size = {0.9f, 1.4f, 0.9f};
    constexpr engine::Color kCore{1.0f, 0.93f, 0.45f, 1};
    // The core alone follows the contrast switch; the halo below keeps its colour.
    p->AddTint(AddMesh(scene, go, "Core", engine::MeshKind::SMALL_SPHERE, {0, 0.3f, 0}, {0.34f, 0.34f, 0.34f},
                       kCore),
               kCore, Accessibility::HighContrastPalette().point);
    AddMesh(scene, go, "Glow", engine::MeshKind::HALO, {0, 0.3f, 0}, {0.8f, 0.8f, 0.8f},
            {1.0f, 0.78f, 0.2f, 0.45f}, {0, 0, 0}, true);
    return p;
}

void Point::OnDestroy() {
    // Leaves the parent first, so the pooled object no longer moves with it.
    Detach();
    Element::OnDestroy();
}
