/*
 * Builds a two-system particle effect and runs one showing of it. OnSplash recolours and restarts
 * both systems and raises played_; from then on Update polls them each frame and destroys the node
 * when neither is alive.
 */
#include "gameplay/CharacterDecoration1.h"

#include "application/Controller.h"
#include "application/Environment.h"
#include "framework/NodeAccess.h"
#include "gameplay/Effects/Splash.h"

CharacterDecoration1* CharacterDecoration1::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("CharacterDecoration1", parent);
    auto* node = go->AddComponent<CharacterDecoration1>();
    node->splash = Effects::Splash::BuildSplash(scene, go);
    node->drop = Effects::Splash::BuildDrop(scene, go);
    return node;
}

engine::Prefab CharacterDecoration1::Prefab() {
    return [](engine::Scene& scene, engine::GameObject* parent) { return Build(scene, parent)->gameObject; };
}

void CharacterDecoration1::OnSplash() {
    Controller* c = controller;
    const engine::Color color =
        c && c->environment ? c->environment->GetEffectColor() : engine::Color::White();
    // The tint goes on before Play, so the new burst starts in the current colour, or in white
    // when no environment is at hand.
    if (splash) Effects::Splash::Tint(splash, color);
    if (drop) Effects::Splash::Tint(drop, color);
    if (splash) {
        splash->Clear();
        splash->Play();
    }
    if (drop) {
        drop->Clear();
        drop->Play();
    }
    played_ = true;
}

void CharacterDecoration1::Update() {
    // Without played_, a node waiting for its OnSplash has no live particles and would be
    // destroyed at once.
    if (!played_ || !IsCreated()) return;
    if ((splash && splash->IsAlive()) || (drop && drop->IsAlive())) return;
    played_ = false;
    Destroy(true);
}

void CharacterDecoration1::OnDestroy() {
    played_ = false;
    Node_Misc::SetParent(this, static_cast<engine::Transform*>(nullptr));
}
