/*
 * Builds a spike from four stacked cubes and a tip, and keeps it hidden until something places it.
 * Both OnCreate and OnDestroy move it to kHiddenY, so whoever spawns it must set its height after
 * creation or it stays out of sight.
 */
#include "gameplay/Decorations/Obstacle.h"

#include "framework/Accessibility.h"
#include "framework/NodeAccess.h"

Obstacle* Obstacle::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("Spike", parent);
    go->tag = kTag;
    auto* o = go->AddComponent<Obstacle>();
    auto* trigger = go->AddComponent<engine::Collider>();
    trigger->isTrigger = true;
    trigger->center = {0, 0.45f, 0};
    trigger->size = {0.6f, 0.9f, 0.6f};
    // A stepped pyramid, each step turned against the one below, with a red tip.
    constexpr engine::Color kDark{0.16f, 0.16f, 0.22f, 1};
    // Each pair is a width and a centre height. Steps are 0.18 tall, so the centres 0.09, 0.27,
    // 0.45 and 0.63 stack without gaps up to 0.72, where the tip begins.
    const float steps[][2] = {{0.72f, 0.09f}, {0.54f, 0.27f}, {0.38f, 0.45f}, {0.22f, 0.63f}};
    for (int i = 0; i < 4; ++i) {
        const float s = steps[i][0];
        // i % 2 turns the steps by 0, 45, 0 and 45 degrees.
        o->AddTint(AddMesh(scene, go, "Step", engine::MeshKind::CUBE, {0, steps[i][1], 0}, {s, 0.18f, s},
                           kDark, {0, 45.0f * static_cast<float>(i % 2), 0}),
                   kDark, Accessibility::HighContrastPalette().spike);
    }
    AddMesh(scene, go, "Tip", engine::MeshKind::CUBE, {0, 0.8f, 0}, {0.1f, 0.16f, 0.1f},
            {1.0f, 0.25f, 0.3f, 1}, {0, 45, 0});
    return o;
}

void Obstacle::OnCreate() {
    Element::OnCreate();
    // Runs on each spawn, so it overwrites any height set before creation.
    Node_Position::SetPositionY(this, kHiddenY);
}

void Obstacle::OnDestroy() {
    Node_Position::SetPositionY(this, kHiddenY);
    Detach();
    Element::OnDestroy();
}
