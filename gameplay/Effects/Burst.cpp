/*
 * Runs a particle system that emits a fixed count over a short time and then stops itself, or
 * emits without end when the count is 0. Update notices the start of play, ages and moves the
 * living particles, then emits new ones, so a particle is not aged in the frame it is born.
 * Emission goes through EmitPainted, which keeps the running total and lets Paint set palette
 * colours and birth positions.
 */
#include "gameplay/Effects/Burst.h"

#include <algorithm>

#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Physics.h"
#include "framework/Accessibility.h"

namespace Effects {

Burst* Burst::Build(engine::Scene& scene, engine::GameObject* parent, const char* name, engine::Color color,
                    int count) {
    engine::GameObject* go = scene.CreateObject(name, parent);
    auto* b = go->AddComponent<Burst>();
    b->startColor = color;
    b->endColor = {color.r, color.g, color.b, 0};
    b->burstCount = count;
    // Kept while stopped, so a system reads alive from the moment it is played.
    if (count > 0) b->emissionRate = static_cast<float>(count) / b->burstTime;
    return b;
}

// Touches particles from first up to alive, so older ones keep their colour and place.
void Burst::Paint(int first) {
    for (int i = first; i < alive; ++i) {
        Particle& p = particles[static_cast<size_t>(i)];
        if (paletteCount > 0) {
            const engine::Color c = palette[static_cast<size_t>(engine::Random::Range(0, paletteCount))];
            p.color = {c.r, c.g, c.b, startColor.a};
        }
        if (area.x > 0 || area.y > 0 || area.z > 0)
            p.position +=
                engine::Vec3{engine::Random::Range(-area.x, area.x), engine::Random::Range(-area.y, area.y),
                             engine::Random::Range(-area.z, area.z)};
    }
}

void Burst::EmitPainted(int n) {
    if (n <= 0) return;
    // Must be read before Emit raises alive; it marks where the new particles begin.
    const int first = alive;
    Emit(n);
    emitted_ += n;
    Paint(first);
}

void Burst::Update() {
    const float dt = engine::Clock::deltaTime;
    // wasPlaying_ turns the playing flag into a start event. Restart clears it, so a replay during
    // a burst also resets the counters.
    if (playing && !wasPlaying_) {
        elapsed_ = 0;
        emitted_ = 0;
        // Worked out again at the start because burstTime may have been changed after Build; the
        // floor avoids dividing by zero.
        if (burstCount > 0) emissionRate = static_cast<float>(burstCount) / std::max(burstTime, 1e-3f);
    }
    wasPlaying_ = playing;

    const engine::Vec3 g = engine::Physics::gravity * gravityModifier;
    // With drag 3 and a 0.02 second frame, 0.94 of the speed remains. The clamp stops a long frame
    // from reversing the motion.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    // Bursts are bright flashes of their own: faint under reduced flashing, from the next frame on.
    const float dim = Accessibility::ReducedFlashing() ? Accessibility::kDim : 1.0f;
    for (int i = 0; i < alive;) {
        Particle& p = particles[static_cast<size_t>(i)];
        p.life += dt;
        if (p.life >= p.maxLife) {
            // The last living particle fills the gap, and i stays put so that it is updated too.
            // Order is not preserved.
            particles[static_cast<size_t>(i)] = particles[static_cast<size_t>(--alive)];
            continue;
        }
        p.velocity += g * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        const float t = p.life / p.maxLife;
        p.color.a = (startColor.a + (endColor.a - startColor.a) * t) * dim;
        p.size = p.startSize * (1 + (endSizeFactor - 1) * t);
        ++i;
    }

    if (playing && emissionRate > 0) {
        emitAccumulator += emissionRate * dt;
        // Whole particles go out and the fraction carries over. For 14 over 0.05 seconds in 0.02
        // second frames, the sums 5.6, 6.2 and 5.8 give 5, 6 and 5, and the cap below cuts the
        // last to 3.
        int n = static_cast<int>(emitAccumulator);
        emitAccumulator -= static_cast<float>(n);
        if (burstCount > 0) n = std::min(n, burstCount - emitted_);
        EmitPainted(n);
    }
    if (playing && burstCount > 0) {
        elapsed_ += dt;
        if (elapsed_ >= burstTime) {
            EmitPainted(burstCount - emitted_);  // whatever rounding held back
            Stop();
            // A leftover fraction would otherwise leak into the next burst.
            emitAccumulator = 0;
        }
    }
}

}  // namespace Effects
