/*
 * Configures two paper effects on top of Burst: a single large explosion and a continuous rain.
 * Both call SetPalette after Burst::Build, because it replaces the colours Build has set. The
 * functions return the systems without playing them.
 */
#include "gameplay/Effects/Confetti.h"

namespace Effects {

void Confetti::SetPalette(Burst* b) {
    b->palette = {engine::Color{1.0f, 0.32f, 0.42f, 1}, engine::Color{1.0f, 0.8f, 0.2f, 1},
                  engine::Color{0.3f, 0.85f, 0.45f, 1}, engine::Color{0.3f, 0.62f, 1.0f, 1},
                  engine::Color{0.75f, 0.45f, 1.0f, 1}, engine::Color{1.0f, 0.55f, 0.2f, 1}};
    // Must not exceed the filled entries, since Paint draws an index below this count.
    b->paletteCount = 6;
    b->additive = false;
    b->endSizeFactor = 1;                    // paper keeps its size and only fades at the end of its life
    b->startColor = engine::Color::White();  // the burst dims it under reduced flashing
    b->endColor = {1, 1, 1, 0};
}

Burst* Confetti::BuildExplosion(engine::Scene& scene, engine::GameObject* parent) {
    Burst* b = Burst::Build(scene, parent, "ConfettiExplosion", engine::Color::White(), 140);
    SetPalette(b);
    // Build computed its rate from the default 0.05 seconds; Update recomputes it when play
    // starts, giving 140 / 0.08 = 1750 per second.
    b->burstTime = 0.08f;
    b->spreadAngle = 55;
    b->startSpeedMin = 7;
    b->startSpeedMax = 13;
    b->gravityModifier = 0.45f;
    b->drag = 1.6f;
    b->lifetimeMin = 1.6f;
    b->lifetimeMax = 2.8f;
    b->startSizeMin = 0.18f;
    b->startSizeMax = 0.32f;
    return b;
}

Burst* Confetti::BuildRain(engine::Scene& scene, engine::GameObject* parent) {
    // A count of 0 selects continuous emission, so the rain goes on until it is stopped.
    Burst* b = Burst::Build(scene, parent, "ConfettiRain", engine::Color::White(), 0);
    SetPalette(b);
    // With lives of 2.5 to 3.5 seconds this rate works out at 175 to 245 particles in the air.
    b->emissionRate = 70;
    // As half extents these make a box 14 wide, 1 high and 12 deep.
    b->area = {7, 0.5f, 6};
    b->spreadAngle = 180;
    b->startSpeedMin = 0;
    b->startSpeedMax = 0.6f;
    b->gravityModifier = 0.12f;
    b->drag = 0.8f;
    b->lifetimeMin = 2.5f;
    b->lifetimeMax = 3.5f;
    b->startSizeMin = 0.16f;
    b->startSizeMax = 0.26f;
    return b;
}

}  // namespace Effects
