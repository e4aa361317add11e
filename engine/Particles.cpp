/*
 * Keeps the live particles packed in the first `alive` slots of the array. Update ages, moves and
 * fades those, then turns the emission rate into whole particles for Emit, which appends them, so
 * a newborn first moves on the following Update.
 */
#include "engine/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Physics.h"

namespace engine {

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    Vec3 origin = worldSpace && gameObject ? gameObject->transform.Position() : Vec3{0, 0, 0};
    // Uniform over the spherical cap within spreadAngle of +Y.
    float cosMax = std::cos(std::clamp(spreadAngle, 0.0f, 180.0f) * kDeg2Rad);
    for (int i = 0; i < count && alive < kMaxParticles; ++i) {
        // Drawing the cosine evenly, not the angle, gives equal areas equal chances; 180 degrees
        // makes cosMax -1, the whole sphere.
        float cosT = Random::Range(cosMax, 1.0f);
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = Random::Range(0.0f, 6.2831853f);
        Vec3 dir{sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
        Particle& p = particles[alive++];
        p.position = origin;
        p.velocity = dir * Random::Range(startSpeedMin, startSpeedMax);
        p.color = startColor;
        p.life = 0;
        // The floor keeps the division by maxLife in Update finite when both lifetimes are zero.
        p.maxLife = std::max(Random::Range(lifetimeMin, lifetimeMax), 1e-4f);
        p.startSize = Random::Range(startSizeMin, startSizeMax);
        p.size = p.startSize;
    }
}

void ParticleSystem::Update() {
    float dt = Clock::deltaTime;
    Vec3 g = Physics::gravity * gravityModifier;
    for (int i = 0; i < alive;) {
        Particle& p = particles[i];
        p.life += dt;
        if (p.life >= p.maxLife) {
            particles[i] = particles[--alive];  // the last one fills the gap; look at slot i again
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        float t = p.life / p.maxLife;
        p.color = Color::Lerp(startColor, endColor, t);
        p.size = p.startSize * (1 + (endSizeFactor - 1) * t);
        ++i;
    }
    if (playing && emissionRate > 0) {
        emitAccumulator += emissionRate * dt;
        // The fraction carries over: gaining 0.16 per update from zero, the first particle comes
        // on the seventh. Those beyond kMaxParticles are dropped, not owed.
        int n = static_cast<int>(emitAccumulator);
        emitAccumulator -= static_cast<float>(n);
        Emit(n);
    }
}

}  // namespace engine
