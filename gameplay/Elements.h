#pragma once
// Holds one pool per kind of track object. The track builder takes plates and decorations from
// here, the ball its splashes, texts and pickup effects. Pools whose templates belong to other
// classes (the ball's splashes, currency icons, wheel sparkles, combo points) are made empty and
// get their template from the scene assembly.
#include <array>
#include <cstdint>

#include "engine/Scene.h"
#include "framework/Entity.h"
#include "framework/Pool.h"

class Elements : public Entity {
public:
    Pool* plate = nullptr;
    Pool* coin = nullptr;
    Pool* characterDecoration1 = nullptr;
    Pool* characterDecoration2 = nullptr;
    Pool* characterDecoration3 = nullptr;
    Pool* currency = nullptr;
    Pool* wheelParticle = nullptr;
    Pool* point = nullptr;
    Pool* pointDecoration = nullptr;
    Pool* plateDecoration = nullptr;   // floating texts (Text on a 3D text)
    Pool* plateDecoration1 = nullptr;  // the finish marker
    Pool* color = nullptr;
    Pool* colorDecoration = nullptr;
    Pool* obstacle = nullptr;
    Pool* coinDecoration = nullptr;
    Pool* pointCombo = nullptr;
    Pool* pointComboDecoration = nullptr;

    // The elements object with every pool as a child object, and the templates of the track's
    // own objects (plate, coin, point, colour changer, spike, finish marker, pickup effects,
    // floating text). Reads the "elements" section (warm-up counts).
    static Elements* Build(engine::Scene& scene, engine::GameObject* parent);

    // Every live object of every pool but `currency` back to its pool.
    void Clear();
    // Node pause / resume of every live object of every pool but `currency`.
    void Pause();
    void Resume();
    // Makes dormant elements up to the warm-up counts of the scene data, so a run never clones.
    void Warmup();
    void Start() override;  // live from the start (its pools hang under it), then Warmup

    // Every pool field in declaration order (null entries when absent).
    std::array<Pool*, 17> All() const;
    // Live elements over all pools (tests, benchmarks).
    int32_t LiveCount() const;
    int32_t TotalCapacity() const;
};
