/*
 * Sets up two small bursts, a wide flat splash and a narrower spray of fewer, larger drops, and
 * offers a way to recolour them. Both are built white, so Tint is expected before playing if they
 * are to match something.
 */
#include "gameplay/Effects/Splash.h"

namespace Effects {

Burst* Splash::BuildSplash(engine::Scene& scene, engine::GameObject* parent) {
    Burst* b = Burst::Build(scene, parent, "Splash", engine::Color::White(), 18);
    b->spreadAngle = 85;  // mostly sideways: a ring thrown out around the ball's feet
    b->startSpeedMin = 3.0f;
    b->startSpeedMax = 5.0f;
    b->gravityModifier = 0.35f;
    b->drag = 3.0f;
    b->lifetimeMin = 0.3f;
    b->lifetimeMax = 0.5f;
    b->startSizeMin = 0.07f;
    b->startSizeMax = 0.14f;
    b->endSizeFactor = 0.3f;
    b->additive = false;  // on pale plates added light only washes out to white
    return b;
}

Burst* Splash::BuildDrop(engine::Scene& scene, engine::GameObject* parent) {
    Burst* b = Burst::Build(scene, parent, "Drop", engine::Color::White(), 7);
    b->spreadAngle = 35;
    b->startSpeedMin = 3.0f;
    b->startSpeedMax = 5.0f;
    // Stronger gravity and no drag make these arc and fall, while the splash slows down quickly.
    b->gravityModifier = 0.8f;
    b->lifetimeMin = 0.45f;
    b->lifetimeMax = 0.7f;
    b->startSizeMin = 0.14f;
    b->startSizeMax = 0.24f;
    b->endSizeFactor = 0.5f;
    b->additive = false;
    return b;
}

// Replaces the incoming alpha with a fade from 1 to 0, so even an invisible colour gives visible
// particles. Burst::Update reads only alpha from these colours, so particles already in the air
// keep their hue.
void Splash::Tint(engine::ParticleSystem* system, engine::Color color) {
    if (!system) return;
    system->startColor = {color.r, color.g, color.b, 1};
    system->endColor = {color.r, color.g, color.b, 0};
}

}  // namespace Effects
