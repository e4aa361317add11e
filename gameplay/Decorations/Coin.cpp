/*
 * Builds a pickup gem with a trigger and runs its bob and spin tweens. Build makes the object
 * once; OnCreate then restarts the motion on each spawn, and OnDestroy takes the object off its
 * parent. Spin can be reached both from OnCreate and from a look change, and spinning_ keeps the
 * two from stacking tweens.
 */
#include "gameplay/Decorations/Coin.h"

#include "framework/Accessibility.h"
#include "framework/Tweens.h"

Coin* Coin::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("Coin", parent);
    go->tag = kTag;
    auto* c = go->AddComponent<Coin>();
    auto* trigger = go->AddComponent<engine::Collider>();
    trigger->isTrigger = true;
    trigger->center = {0, 0.2f, 0};
    trigger->size = {0.9f, 1.4f, 0.9f};
    // A gem: two crossed cubes standing on a corner read as a cut stone from above and behind.
    constexpr engine::Color kGem{0.25f, 0.9f, 1.0f, 1};
    c->AddTint(AddMesh(scene, go, "Gem", engine::MeshKind::CUBE, {0, 0.25f, 0}, {0.36f, 0.36f, 0.36f}, kGem,
                       {45, 0, 45}),
               kGem, Accessibility::HighContrastPalette().gem);
    // Not registered with AddTint, so the facet and the glow keep these colours in high contrast.
    AddMesh(scene, go, "Facet", engine::MeshKind::CUBE, {0, 0.25f, 0}, {0.3f, 0.3f, 0.3f},
            {0.75f, 1.0f, 1.0f, 1}, {0, 45, 45});
    AddMesh(scene, go, "Glow", engine::MeshKind::HALO, {0, 0.25f, 0}, {0.85f, 0.85f, 0.85f},
            {0.2f, 0.8f, 1.0f, 0.4f}, {0, 0, 0}, true);
    return c;
}

void Coin::OnCreate() {
    spinning_ = false;  // its tweens stopped when it went back to the pool
    Element::OnCreate();
    MoveBy(this, kBobTime, 0, kBobHeight, 0).SetEase(engine::Ease::InOutSine);
    // Undoes the rise of 0.3, so a full cycle lasts one second and ends at the starting height.
    MoveBy(this, kBobTime, 0, -kBobHeight, 0).SetEase(engine::Ease::InOutSine);
    Loops(this);
    Sequence(this);
    Spin();
    Spawn(this);
}

void Coin::Spin() {
    const bool spin = !Accessibility::ReducedMotion();
    // Element::OnCreate may already have come here through ApplyLook, so the direct call after it
    // must not add a second spin.
    if (spin == spinning_) return;
    spinning_ = spin;
    if (!spin) {
        StopTween(kSpinName);
        return;
    }
    // 10 degrees in 0.1 seconds makes 100 degrees per second.
    RotateBy(this, kSpinTime, 0, kSpinStep, 0);
    Loops(this, engine::LoopType::Incremental);
    Name(this, kSpinName);
    Sequence(this);
}

void Coin::ApplyLook() {
    Element::ApplyLook();
    Spin();
}

void Coin::OnDestroy() {
    Detach();
    Element::OnDestroy();
}
