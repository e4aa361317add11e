/*
 * Each LateUpdate looks for a live plate under the ball's centre, then hides the disc or places,
 * sizes and fades it by the gap below the ball. Build supplies the ball and disc; without both,
 * LateUpdate does nothing. No result is kept between updates, so the shadow returns by itself
 * after a gap.
 */
#include "gameplay/BallShadow.h"

#include <algorithm>
#include <cmath>

#include "application/Controller.h"
#include "engine/Components.h"
#include "engine/Physics.h"
#include "framework/Pool.h"
#include "gameplay/Character.h"
#include "gameplay/Elements.h"
#include "gameplay/Plate.h"

BallShadow* BallShadow::Build(engine::Scene& scene, engine::GameObject* parent, Character* ball) {
    engine::GameObject* go = scene.CreateObject("BallShadow", parent);
    auto* shadow = go->AddComponent<BallShadow>();
    shadow->ball = ball;
    shadow->disc = go->AddComponent<engine::MeshRenderer>();
    shadow->disc->mesh = engine::MeshKind::DISC;
    shadow->disc->material.color = {0.05f, 0.0f, 0.12f, kAlpha};
    shadow->disc->material.transparent = true;
    // Stays hidden until LateUpdate has found a plate and given the disc its place.
    shadow->disc->enabled = false;
    return shadow;
}

bool BallShadow::PlateTopUnder(float x, float z, float& top) const {
    Controller* c = ball ? ball->controller : nullptr;
    if (!c || !c->elements || !c->elements->plate) return false;
    bool found = false;
    // Live plates hold the pool's first slots; the dormant ones after them are never under the ball.
    Pool* pool = c->elements->plate;
    const auto& plates = pool->GetElements();
    // A pool index of -1 gives 0 live plates; min keeps the count within the vector.
    const size_t live = std::min(plates.size(), static_cast<size_t>(pool->parameters.index + 1));
    engine::TransformReadScope reading;
    for (size_t i = 0; i < live; ++i) {
        auto* p = static_cast<Plate*>(plates[i]);
        if (!p || !p->IsCreated() || !p->collider || !p->collider->InActiveObject()) continue;
        const engine::Transform& shape = p->collider->gameObject->transform;
        const engine::Vec3 at = shape.Position();
        const engine::Vec3 s = shape.LossyScale();
        const float hx = 0.5f * p->collider->size.x * std::fabs(s.x);
        const float hz = 0.5f * p->collider->size.z * std::fabs(s.z);
        if (std::fabs(x - at.x) > hx || std::fabs(z - at.z) > hz) continue;
        // The highest plate under the point (plates never overlap, but a popping one may).
        if (!found || at.y > top) top = at.y;
        found = true;
    }
    return found;
}

void BallShadow::LateUpdate() {
    if (!ball || !disc) return;
    engine::GameObject* b = ball->gameObject;
    const engine::Vec3 p = b->transform.Position();
    const float radius = ball->collider ? ball->collider->radius : 0.5f;
    float top = 0;
    // Order matters: top is set only when PlateTopUnder succeeds. The last test hides the disc
    // once the whole ball is below the plate top.
    const bool shown = b->activeInHierarchy() && PlateTopUnder(p.x, p.z, top) && p.y + radius > top;
    disc->enabled = shown;
    if (!shown) return;
    const float height = std::max(0.0f, p.y - radius - top);
    const float k = std::clamp(1 - height / kFade, 0.0f, 1.0f);
    // With radius 0.5 and a gap of 3, k is 0.5, size about 0.74 and alpha 0.25.
    const float size = 2 * radius * kSize * (0.55f + 0.45f * k);
    // The small lift keeps the disc from coinciding with the plate's surface.
    gameObject->transform.SetPosition({p.x, top + 0.015f, p.z});
    gameObject->transform.localScale = {size, 1, size};
    disc->material.color.a = kAlpha * k;
}
