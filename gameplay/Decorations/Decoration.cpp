/*
 * Plays a short effect made of a flash, a particle burst and, for one look, a root glow. Build
 * fixes the parts according to a Look; OnCreate rewinds and replays them, since a pooled instance
 * comes back in the state its last run left. From then on the flash runs on tweens, while Update
 * copies the hue of the controller's control node onto it and checks whether the effect has fallen
 * behind.
 */
#include "gameplay/Decorations/Decoration.h"

#include "application/Controller.h"
#include "application/Environment.h"
#include "framework/NodeAccess.h"
#include "framework/Tweens.h"
#include "gameplay/Control.h"
#include "gameplay/Effects/Burst.h"

Decoration::Look Decoration::PointLook() {
    return {{1.0f, 0.85f, 0.3f, 0.8f}, {1.0f, 0.9f, 0.45f, 1}, engine::MeshKind::HALO};
}
// Glow alpha 0 makes Build skip the root renderer altogether, so code that fades the root must
// cope with there being none. CoinLook does the same.
Decoration::Look Decoration::ColorLook() {
    return {{1, 1, 1, 0}, {1.0f, 0.5f, 0.8f, 1}, engine::MeshKind::DISC};
}
Decoration::Look Decoration::CoinLook() {
    return {{1, 1, 1, 0}, {0.45f, 0.95f, 1.0f, 1}, engine::MeshKind::DISC};
}

Decoration* Decoration::Build(engine::Scene& scene, engine::GameObject* parent, const Look& look) {
    engine::GameObject* go = scene.CreateObject("Decoration", parent);
    auto* d = go->AddComponent<Decoration>();
    // The glow on the root is what the ball scales up and fades out (points only).
    if (look.glow.a > 0) {
        // This renderer sits on the root, apart from the flash on the child, so the two can be
        // scaled and faded independently.
        auto* glow = go->AddComponent<engine::MeshRenderer>();
        glow->mesh = engine::MeshKind::HALO;
        glow->material.color = look.glow;
        glow->material.transparent = true;
        glow->material.additive = true;
    }
    engine::MeshRenderer* core = AddMesh(scene, go, "Element", look.shape, {0, 0.15f, 0}, {0.3f, 0.3f, 0.3f},
                                         {1, 1, 1, kFlashAlpha}, {0, 0, 0}, true);
    // The mesh child gets its own Node so that the tweens and the Node_ helpers can act on it
    // without moving the root or the particles.
    auto* element = core->gameObject->AddComponent<Node>();
    element->autocreate = true;
    d->element = element;
    // The count is read from d->burst here, 14 by default. Changing that field later affects the
    // Emit fallback in OnCreate but not this system's burstCount.
    Effects::Burst* burst = Effects::Burst::Build(scene, go, "Sparkle", look.sparkle, d->burst);
    burst->spreadAngle = 180;
    burst->startSpeedMin = 1.5f;
    burst->startSpeedMax = 3.5f;
    burst->gravityModifier = 0.25f;
    burst->drag = 2.0f;
    burst->lifetimeMin = 0.3f;
    burst->lifetimeMax = 0.65f;
    burst->startSizeMin = 0.08f;
    burst->startSizeMax = 0.16f;
    d->particle = burst;
    return d;
}

void Decoration::OnCreate() {
    Element::OnCreate();
    // Moves the effect to the environment's parent when there is one; with any link of the chain
    // missing it stays where it is.
    if (controller && controller->environment && controller->environment->parent)
        Node_Misc::SetParent(this, controller->environment->parent, false);
    if (element) {
        element->Create(true);
        Node_Position::SetPositionX(element, 0);
        Node_Position::SetPositionZ(element, 0);
        // A flash that widens and fades out on its own, so a pickup leaves nothing standing.
        element->StopTweens(true);
        // The last run left the element enlarged and transparent. Without this reset a reused
        // effect would start its flash already spent.
        Node_Scale::SetScale(element, 0.3f);
        Node_Color::SetFade(element, kFlashAlpha);
        Scale(element, kFlashTime, 1.8f).SetEase(engine::Ease::OutCubic);
        Sequence(element);
        Fade(element, kFlashTime, 0).SetEase(engine::Ease::InQuad);
        Sequence(element);
    }
    // A Burst has to go through Restart so that it meters out its own count; any other system is
    // cleared and given its particles at once.
    if (auto* b = dynamic_cast<Effects::Burst*>(particle))
        b->Restart();
    else if (particle) {
        particle->Clear();
        particle->Emit(burst);
    }
}

void Decoration::Update() {
    // Once the effect has gone back to its pool there is nothing left to colour this frame.
    // Element::Update is not called, so the look is refreshed on spawn but not per frame.
    if (CleanUp()) return;
    UpdateColor();
}

void Decoration::UpdateColor() {
    if (!element || !element->components.meshRenderer || !controller || !controller->control) return;
    // The input entity's colour is kept invisible (alpha 0); the effect takes its hue only.
    const engine::Color c = Node_Color::GetColor(controller->control);
    engine::Color& own = element->components.meshRenderer->material.color;
    // Keeping its own alpha lets the running fade go on; copying c.a would hide the flash.
    own = {c.r, c.g, c.b, own.a};
}
