/*
 * Runs a single particle system through one showing: OnSplash colours and restarts it, Update
 * waits for its last particle and then destroys the node, and OnDestroy leaves the node detached
 * and idle.
 */
#include "gameplay/CharacterDecoration2.h"

#include "application/Controller.h"
#include "application/Environment.h"
#include "framework/NodeAccess.h"
#include "gameplay/Effects/Splash.h"

CharacterDecoration2* CharacterDecoration2::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("CharacterDecoration2", parent);
    auto* node = go->AddComponent<CharacterDecoration2>();
    node->particle = Effects::Splash::BuildSplash(scene, go);
    return node;
}

engine::Prefab CharacterDecoration2::Prefab() {
    return [](engine::Scene& scene, engine::GameObject* parent) { return Build(scene, parent)->gameObject; };
}

void CharacterDecoration2::OnSplash() {
    if (!particle) return;
    Controller* c = controller;
    engine::Color color = c && c->environment ? c->environment->GetEffectColor() : engine::Color::White();
    // The environment's colour may carry its own alpha; forcing 1 makes the particles start opaque
    // whatever it is.
    color.a = 1;
    particle->startColor = color;
    particle->Clear();
    particle->Play();
    played_ = true;
}

void CharacterDecoration2::Update() {
    if (!played_ || !IsCreated() || (particle && particle->IsAlive())) return;
    // Lowered before Destroy, so later updates stop at the guard until OnSplash raises it again.
    played_ = false;
    Destroy(true);
}

void CharacterDecoration2::OnDestroy() {
    played_ = false;
    Node_Misc::SetParent(this, static_cast<engine::Transform*>(nullptr));
}
