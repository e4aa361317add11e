/*
 * Builds a static arch from two posts, a two-row chequered banner and a floor glow. No part is
 * registered with AddTint, so the colours do not follow the contrast switch. Spawning and clean-up
 * are Element's; OnDestroy adds the detaching.
 */
#include "gameplay/Decorations/PlateDecoration.h"

PlateDecoration* PlateDecoration::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("FinishMarker", parent);
    auto* d = go->AddComponent<PlateDecoration>();
    // An arch over the last plate: two golden posts, a chequered banner and a glow on the floor.
    const engine::Color gold{1.0f, 0.8f, 0.25f, 1};
    AddMesh(scene, go, "PostL", engine::MeshKind::CUBE, {-1.55f, 1.1f, 0}, {0.16f, 2.2f, 0.16f}, gold);
    AddMesh(scene, go, "PostR", engine::MeshKind::CUBE, {1.55f, 1.1f, 0}, {0.16f, 2.2f, 0.16f}, gold);
    constexpr int kColumns = 8;
    // 3.1 is the distance between the post centres, so a cell measures 0.3875.
    const float cell = 3.1f / kColumns;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < kColumns; ++col) {
            const bool dark = (row + col) % 2 == 0;
            // The half-cell offset centres the columns: x runs from -1.35625 to 1.35625, and the
            // outer edges land on the post centres at 1.55 either side. The rows sit at y 2.0 and
            // 2.3875.
            AddMesh(
                scene, go, "Cell", engine::MeshKind::CUBE,
                {-1.55f + cell * (static_cast<float>(col) + 0.5f), 2.0f + cell * static_cast<float>(row), 0},
                {cell, cell, 0.08f}, dark ? engine::Color{0.1f, 0.1f, 0.12f, 1} : engine::Color::White());
        }
    AddMesh(scene, go, "Glow", engine::MeshKind::DISC, {0, 0.02f, 0}, {3.2f, 1, 3.2f},
            {1.0f, 0.85f, 0.4f, 0.35f}, {0, 0, 0}, true);
    return d;
}

void PlateDecoration::OnDestroy() {
    Detach();
    Element::OnDestroy();
}
