/*
 * Assembles a pickup from four stacked, narrowing rings, a trigger and a halo. There is no
 * lifecycle code here: spawning and the per-frame clean-up come from Element, and the detaching on
 * return comes from Point.
 */
#include "gameplay/Decorations/ColorChanger.h"

#include "framework/Accessibility.h"

ColorChanger* ColorChanger::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("ColorChanger", parent);
    go->tag = kTag;
    auto* c = go->AddComponent<ColorChanger>();
    auto* trigger = go->AddComponent<engine::Collider>();
    trigger->isTrigger = true;
    trigger->center = {0, 0.4f, 0};
    trigger->size = {1.0f, 1.4f, 1.0f};
    const engine::Color rings[] = {
        {1.0f, 0.3f, 0.4f, 1}, {1.0f, 0.85f, 0.25f, 1}, {0.3f, 0.9f, 0.55f, 1}, {0.35f, 0.6f, 1.0f, 1}};
    for (int i = 0; i < 4; ++i) {
        // Widths run 0.8, 0.66, 0.52, 0.38 from the bottom up, while the heights below run 0.08,
        // 0.20, 0.32, 0.44. A fifth ring would still have a positive width of 0.24, but it would
        // need its own entry in rings.
        const float s = 0.8f - 0.14f * static_cast<float>(i);
        // High contrast: one light colour; the stacked rings are the shape that tells it apart.
        c->AddTint(AddMesh(scene, go, "Ring", engine::MeshKind::CYLINDER,
                           {0, 0.08f + 0.12f * static_cast<float>(i), 0}, {s, 0.08f, s}, rings[i]),
                   rings[i], Accessibility::HighContrastPalette().changer);
    }
    // The halo stays out of AddTint, so it remains white in high contrast.
    AddMesh(scene, go, "Glow", engine::MeshKind::HALO, {0, 0.35f, 0}, {1.0f, 0.8f, 1.0f}, {1, 1, 1, 0.25f},
            {0, 0, 0}, true);
    return c;
}
