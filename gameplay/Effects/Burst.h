#pragma once
// A particle system that answers Play() with a short burst (burstCount particles over burstTime)
// and then stops by itself, so "still alive" reads true from the moment it is played until its
// last particle has faded. Particles keep the colour they were born with (drawn from `palette`
// when it has colours, else the start colour) and only fade in alpha; `drag` slows them, which
// makes paper-like confetti flutter down. With burstCount 0 it emits continuously at
// emissionRate while playing, like a plain system.
#include <array>

#include "engine/Particles.h"
#include "engine/Scene.h"
#include "engine/Types.h"

namespace Effects {

class Burst : public engine::ParticleSystem {
public:
    int burstCount = 20;
    float burstTime = 0.05f;
    float drag = 0;  // fraction of speed lost per second
    std::array<engine::Color, 6> palette{};
    int paletteCount = 0;
    engine::Vec3 area{0, 0, 0};  // half extents of the box particles are born in

    // A burst system on a new child object of `parent` at local (0, 0, 0).
    static Burst* Build(engine::Scene& scene, engine::GameObject* parent, const char* name,
                        engine::Color color, int count);
    // Replays from nothing: clears, plays.
    void Restart() {
        Clear();
        wasPlaying_ = false;
        Play();
    }

    void Update() override;

private:
    void Paint(int first);
    void EmitPainted(int n);
    int emitted_ = 0;
    bool wasPlaying_ = false;
    float elapsed_ = 0;
};

}  // namespace Effects
