#pragma once
// The level-complete celebration: a burst of many-coloured paper from the ball (`explosion`)
// and a rain of it falling over the track while it plays (`rain`). Play() starts them,
// Stop() + Clear() ends them.
#include "engine/Scene.h"
#include "gameplay/Effects/Burst.h"

namespace Effects {

class Confetti {
public:
    static Burst* BuildExplosion(engine::Scene& scene, engine::GameObject* parent);
    // Emits over a wide area above `parent`: place it high in front of the camera.
    static Burst* BuildRain(engine::Scene& scene, engine::GameObject* parent);
    static void SetPalette(Burst* system);
};

}  // namespace Effects
