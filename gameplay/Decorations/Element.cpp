/*
 * Gives track objects a shared look refresh, distance-based recycling and mesh building. Derived
 * Build functions create parts with AddMesh and register some with AddTint; after that RefreshLook
 * recolours them whenever the accessibility generation moves on. CleanUp compares world z with the
 * ball and calls Destroy, and derived OnDestroy overrides use Detach to leave the parent.
 */
#include "gameplay/Decorations/Element.h"

#include "application/Controller.h"
#include "framework/Accessibility.h"
#include "framework/Pool.h"
#include "gameplay/Character.h"

void Element::Update() {
    RefreshLook();
    CleanUp();
}

void Element::RefreshLook() {
    // look_ starts at 0, so a generation of 0 counts as already applied. That works because
    // AddTint colours the part as it registers it.
    if (look_ == Accessibility::Generation()) return;
    look_ = Accessibility::Generation();
    ApplyLook();
}

void Element::ApplyLook() {
    const bool contrast = Accessibility::HighContrast();
    for (const Tint& t : tints_)
        if (t.part) t.part->material.color = contrast ? t.contrast : t.plain;
}

void Element::AddTint(engine::MeshRenderer* part, engine::Color plain, engine::Color contrast) {
    tints_.push_back({part, plain, contrast});
    if (part) part->material.color = Accessibility::HighContrast() ? contrast : plain;
}

bool Element::BallZ(const Controller* c, float& z) {
    if (!c || !c->character || !c->character->gameObject) return false;
    z = c->character->gameObject->transform.Position().z;
    return true;
}

bool Element::CleanUp() {
    // Outside GAME, or before the element has been created, nothing is recycled, however far
    // behind it lies.
    if (!controller || controller->state != Controller::State::GAME || !states.create || !gameObject)
        return false;
    float ballZ = 0;
    if (!BallZ(controller, ballZ)) return false;
    // With the ball at z 50 the limit is 30: an element at exactly 30 stays, one at 29.9 goes.
    if (gameObject->transform.Position().z >= ballZ - kCleanupDistance) return false;
    Destroy(true);
    return true;
}

engine::MeshRenderer* Element::AddMesh(engine::Scene& scene, engine::GameObject* parent, const char* name,
                                       engine::MeshKind mesh, engine::Vec3 position, engine::Vec3 scale,
                                       engine::Color color, engine::Vec3 euler, bool glow) {
    engine::GameObject* go = scene.CreateObject(name, parent);
    go->transform.localPosition = position;
    go->transform.localScale = scale;
    go->transform.localEulerAngles = euler;
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh = mesh;
    r->material.color = color;
    // An additive part is marked transparent even at alpha 1.
    r->material.transparent = glow || color.a < 1;
    r->material.additive = glow;
    return r;
}

void Element::Detach() {
    if (!gameObject) return;
    // Without a pool object home is null, and the element ends up with no parent.
    engine::Transform* home = pool && pool->gameObject ? &pool->gameObject->transform : nullptr;
    if (gameObject->transform.parent != home) gameObject->transform.SetParent(home, false);
}
