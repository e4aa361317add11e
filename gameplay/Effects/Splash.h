#pragma once
// The landing splash under the ball: a low ring of droplets thrown outwards (`splash`) and a
// few heavier drops that arc up and fall back (`drop`). Callers tint them with the effect colour
// (set startColor) and Play() them.
#include "engine/Scene.h"
#include "gameplay/Effects/Burst.h"

namespace Effects {

class Splash {
public:
    static Burst* BuildSplash(engine::Scene& scene, engine::GameObject* parent);
    static Burst* BuildDrop(engine::Scene& scene, engine::GameObject* parent);
    // Sets the start colour (alpha 1) of a system.
    static void Tint(engine::ParticleSystem* system, engine::Color color);
};

}  // namespace Effects
