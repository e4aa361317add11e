#pragma once
// An effect the ball spawns where it takes a pickup: a coloured `element` (a flash that widens
// and fades, following the input entity's colour), a particle burst, and for points a glow on
// the root that the ball itself scales and fades.
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "gameplay/Decorations/Element.h"

class Decoration : public Element {
public:
    Node* element = nullptr;                     // the visible part that takes the colour
    engine::ParticleSystem* particle = nullptr;  // burst played on creation (may be absent)
    int burst = 14;                              // particles per creation

    // The look of one kind of pickup effect.
    struct Look {
        engine::Color glow;      // the glow halo the ball fades (alpha 0: none)
        engine::Color sparkle;   // particle colour
        engine::MeshKind shape;  // the element's mesh
    };
    static constexpr float kFlashTime = 0.45f;
    static constexpr float kFlashAlpha = 0.85f;
    static Look PointLook();
    static Look ColorLook();
    static Look CoinLook();

    static Decoration* Build(engine::Scene& scene, engine::GameObject* parent, const Look& look);

    void OnCreate() override;
    void Update() override;  // clean-up, then UpdateColor
    void UpdateColor() override;
};
