#pragma once
// A simple particle emitter: burst or continuous, coloured camera-facing quads with speed,
// gravity, lifetime and size over life. Particles live in a fixed array: emitting never allocates.
#include <array>

#include "engine/GameObject.h"
#include "engine/Types.h"

namespace engine {
struct Texture;

class ParticleSystem : public Behaviour {
public:
    static constexpr int kMaxParticles = 256;
    // `color` and `size` are the values for this frame; `startSize` is the size at birth.
    struct Particle {
        Vec3 position, velocity;
        Color color;
        float life = 0, maxLife = 1, size = 0.1f, startSize = 0.1f;
    };

    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float startSpeedMin = 1, startSpeedMax = 3;
    float lifetimeMin = 0.4f, lifetimeMax = 0.8f;
    float startSizeMin = 0.05f, startSizeMax = 0.15f;
    float endSizeFactor = 0.2f;
    float gravityModifier = 1;
    float spreadAngle = 180;  // degrees around +Y; 180 = every direction
    float emissionRate = 0;   // per second while playing; 0 = bursts only
    bool worldSpace = true;   // false: positions are relative to the object
    bool additive = true;
    Texture* texture = nullptr;  // none: soft round dot

    void Emit(int count);
    void Play() { playing = true; }
    void Stop() { playing = false; }
    void Clear() { alive = 0; }
    int AliveCount() const { return alive; }
    // Still showing something or about to: live particles, or continuous emission playing.
    bool IsAlive() const { return alive > 0 || (playing && emissionRate > 0); }
    void Update() override;  // simulates with Clock::deltaTime

    std::array<Particle, kMaxParticles> particles{};
    int alive = 0;
    bool playing = false;
    float emitAccumulator = 0;
};
}  // namespace engine
