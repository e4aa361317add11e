/*
 * Builds a node with two particle systems and destroys it when both have run out; nothing in the
 * class itself starts them.
 */
#include "gameplay/CharacterDecoration3.h"

#include "framework/NodeAccess.h"
#include "gameplay/Effects/Splash.h"

CharacterDecoration3* CharacterDecoration3::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("CharacterDecoration3", parent);
    auto* node = go->AddComponent<CharacterDecoration3>();
    node->splash = Effects::Splash::BuildSplash(scene, go);
    node->drop = Effects::Splash::BuildDrop(scene, go);
    return node;
}

engine::Prefab CharacterDecoration3::Prefab() {
    return [](engine::Scene& scene, engine::GameObject* parent) { return Build(scene, parent)->gameObject; };
}

void CharacterDecoration3::Update() {
    if (!IsCreated()) return;
    // No flag records a start here: the first Update of a created node that finds neither system
    // alive ends it, so the systems must be playing by then.
    if ((splash && splash->IsAlive()) || (drop && drop->IsAlive())) return;
    Destroy(true);
}

void CharacterDecoration3::OnDestroy() {
    Node_Misc::SetParent(this, static_cast<engine::Transform*>(nullptr));
}
