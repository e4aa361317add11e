#pragma once
// Just the physics the game needs: bodies integrate velocity and gravity, spheres collide with
// boxes (solid contacts push out and are reported once when they begin), triggers report entry
// once. Kinematic bodies are moved by code only.
#include "engine/Types.h"

namespace engine {
class Scene;
class RigidBody;

class Physics {
public:
    static Vec3 gravity;  // world gravity, default (0, -9.81, 0)
    // One fixed step: integrate bodies, resolve contacts, send OnCollisionEnter/OnTriggerEnter.
    static void Step(Scene& scene, float dt);
    // The contacts that begin where `body` stands now, without a step: a body placed by code hears
    // its touch in the same frame. Trigger entries go out before solid contacts, as a falling body
    // passes a trigger on a surface before it meets the surface.
    static void Touch(Scene& scene, RigidBody* body);
    // Starts loading the live colliders, their transforms and their parents' (see
    // Scene::PrefetchFrame); nothing when components were added since the last step.
    static void Prefetch(const Scene& scene);
    static void Reset();  // forget contact pairs (tests)
};
}  // namespace engine
