#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Components.h"
#include "engine/Prefetch.h"
#include "engine/Scene.h"

namespace engine {

Vec3 Physics::gravity{0, -9.81f, 0};

namespace {

// A sphere counts as touching until it is this far from a surface, so a body resting on a
// plate does not flicker in and out of contact between steps.
constexpr float kContactSlop = 1e-3f;
// Substeps move a sphere at most this share of its radius, so it cannot skip a thin box.
constexpr float kMaxStepOfRadius = 0.5f;
constexpr int kMaxSubsteps = 64;
// Shapes farther apart than this past their bounds on some axis cannot touch; the margin is far
// larger than any rounding of the exact test, which decides everything nearer.
constexpr float kFarMargin = 0.5f;

struct BodyEntry {
    RigidBody* body;
    Collider* sweep;  // the sphere that sweeps the body's motion; none: the body just moves
};

// Small and in one array: a step reads every live entry. Shapes are made again each step rather
// than kept with what they were made from: the keys would load more lines in a cold step than the
// parents' matrices the remaking reads.
struct ColliderEntry {
    Collider* collider;
    RigidBody* body;             // on the collider's object or its nearest parent
    const Transform* transform;  // the collider's object's, for Prefetch
    bool sweeps;                 // this sphere carries its body's motion
};

// A collider's world shape for this step.
struct Shape {
    Collider* collider;
    RigidBody* body;
    bool sphere;
    bool trigger;
    bool sweeps;
    Vec3 center;
    Vec3 half;    // box half extents
    Vec3 extent;  // half extents of its bounds on each axis (a sphere: its radius)
    float radius;
};

struct Pair {
    Collider* a;  // a < b, so a pair has one identity whichever side found it
    Collider* b;
    Collider* mover;  // the sphere that found the contact
    bool trigger;
    Vec3 normal;  // towards the mover
    Vec3 point;
};

struct State {
    const Scene* scene = nullptr;
    uint64_t serial = 0;  // a new scene may reuse a freed one's address
    uint64_t version = ~0ull;
    uint64_t activity = ~0ull;
    std::vector<BodyEntry> bodies;
    std::vector<ColliderEntry> colliders;
    // The entries whose object is active now, in the same order: a step visits only these, so
    // the many switched-off pooled colliders cost nothing between activity changes.
    std::vector<BodyEntry> liveBodies;
    std::vector<ColliderEntry> liveColliders;
    std::vector<Shape> shapes;
    std::vector<Pair> current, next, begun;
};

State& S() {
    static State s;
    return s;
}

RigidBody* BodyOf(GameObject* go) {
    for (GameObject* g = go; g; g = g->Parent())
        if (auto* b = g->GetComponent<RigidBody>()) return b;
    return nullptr;
}

void RefreshLive(Scene& scene) {
    State& s = S();
    if (s.activity == scene.ActivityVersion()) return;
    s.activity = scene.ActivityVersion();
    s.liveBodies.clear();
    s.liveColliders.clear();
    for (const BodyEntry& be : s.bodies)
        if (be.body->InActiveObject()) s.liveBodies.push_back(be);
    for (const ColliderEntry& ce : s.colliders)
        if (ce.collider->InActiveObject()) s.liveColliders.push_back(ce);
}

void Refresh(Scene& scene) {
    State& s = S();
    if (s.scene == &scene && s.serial == scene.Serial() && s.version == scene.ComponentsVersion()) {
        RefreshLive(scene);
        return;
    }
    if (s.scene != &scene || s.serial != scene.Serial()) {
        s.current.clear();
        s.next.clear();
    }
    s.scene = &scene;
    s.serial = scene.Serial();
    s.version = scene.ComponentsVersion();
    s.bodies.clear();
    s.colliders.clear();
    for (Component* c : scene.AllComponents()) {
        if (auto* b = dynamic_cast<RigidBody*>(c))
            s.bodies.push_back({b, nullptr});
        else if (auto* col = dynamic_cast<Collider*>(c))
            s.colliders.push_back({col, BodyOf(col->gameObject), &col->gameObject->transform, false});
    }
    for (auto& ce : s.colliders) {
        if (!ce.body || ce.collider->shape != ColliderShape::SPHERE) continue;
        for (auto& be : s.bodies)
            if (be.body == ce.body && !be.sweep) {
                be.sweep = ce.collider;
                ce.sweeps = true;
            }
    }
    s.shapes.reserve(s.colliders.size());
    s.liveBodies.reserve(s.bodies.size());
    s.liveColliders.reserve(s.colliders.size());
    s.activity = ~0ull;
    RefreshLive(scene);
    size_t pairs = std::max<size_t>(64, s.colliders.size());
    s.current.reserve(pairs);
    s.next.reserve(pairs);
    s.begun.reserve(pairs);
}

bool Takes(const Collider* c) {
    return c->IsActiveAndEnabled();
}
bool Takes(const RigidBody* b) {
    return b->IsActiveAndEnabled();
}

void MoveBody(RigidBody* body, Vec3 delta) {
    Transform& t = body->gameObject->transform;
    if (t.parent)
        t.SetPosition(t.Position() + delta);
    else
        t.localPosition += delta;
}

Shape MakeShape(const ColliderEntry& ce) {
    Collider* c = ce.collider;
    const Transform& t = c->gameObject->transform;
    Vec3 scale = t.LossyScale();
    Vec3 abs{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    Shape sh{};
    sh.collider = c;
    sh.body = ce.body;
    sh.sweeps = ce.sweeps;
    sh.sphere = c->shape == ColliderShape::SPHERE;
    sh.trigger = c->isTrigger;
    sh.center = t.Position() + Vec3::Scale(c->center, scale);
    sh.half = Vec3::Scale(c->size, abs) * 0.5f;
    sh.radius = c->radius * std::max({abs.x, abs.y, abs.z});
    sh.extent = sh.sphere ? Vec3{sh.radius, sh.radius, sh.radius} : sh.half;
    return sh;
}

// The shapes of the live colliders; nothing moves while they are made.
void MakeShapes() {
    State& s = S();
    TransformReadScope reading;
    s.shapes.clear();
    for (auto& ce : s.liveColliders)
        if (Takes(ce.collider)) s.shapes.push_back(MakeShape(ce));
}

// Sphere against a shape: true when touching; normal points from the other shape to the sphere.
bool Touch(const Shape& sphere, const Shape& other, Vec3& normal, float& depth, Vec3& point) {
    Vec3 c = sphere.center;
    float r = sphere.radius;
    if (other.sphere) {
        Vec3 d = c - other.center;
        float reach = r + other.radius;
        float len2 = Vec3::Dot(d, d);
        if (len2 > (reach + kContactSlop) * (reach + kContactSlop)) return false;
        float len = std::sqrt(len2);
        normal = len > 1e-6f ? d / len : Vec3{0, 1, 0};
        depth = reach - len;
        point = other.center + normal * other.radius;
        return true;
    }
    Vec3 lo = other.center - other.half, hi = other.center + other.half;
    Vec3 q{std::clamp(c.x, lo.x, hi.x), std::clamp(c.y, lo.y, hi.y), std::clamp(c.z, lo.z, hi.z)};
    Vec3 d = c - q;
    float len2 = Vec3::Dot(d, d);
    if (len2 > (r + kContactSlop) * (r + kContactSlop)) return false;
    if (len2 > 1e-12f) {
        float len = std::sqrt(len2);
        normal = d / len;
        depth = r - len;
        point = q;
        return true;
    }
    // Centre inside the box: leave through the nearest face.
    float faces[6] = {hi.x - c.x, c.x - lo.x, hi.y - c.y, c.y - lo.y, hi.z - c.z, c.z - lo.z};
    static constexpr Vec3 kNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (faces[i] < faces[best]) best = i;
    normal = kNormals[best];
    depth = r + faces[best];
    point = c + normal * faces[best];
    return true;
}

Pair* FindPair(std::vector<Pair>& list, const Collider* a, const Collider* b) {
    for (auto& p : list)
        if (p.a == a && p.b == b) return &p;
    return nullptr;
}

void NoteTouch(Collider* mover, Collider* other, bool trigger, Vec3 normal, Vec3 point) {
    State& s = S();
    Collider* a = std::min(mover, other);
    Collider* b = std::max(mover, other);
    if (FindPair(s.next, a, b)) return;
    s.next.push_back({a, b, mover, trigger, normal, point});
}

// Runs the sphere's motion for this step in substeps, resolving solid contacts as it goes.
void Sweep(size_t index, float dt) {
    State& s = S();
    Shape& me = s.shapes[index];
    RigidBody* body = me.body;
    bool dynamic = !me.trigger && Takes(body) && !body->isKinematic;
    bool moves = me.sweeps && Takes(body) && !body->isKinematic;

    int steps = 1;
    if (moves) {
        float travel = (body->velocity * dt).Length();
        float maxStep = std::max(me.radius * kMaxStepOfRadius, 1e-4f);
        steps = std::clamp(static_cast<int>(std::ceil(travel / maxStep)), 1, kMaxSubsteps);
    }
    float h = dt / static_cast<float>(steps);
    for (int k = 0; k < steps; ++k) {
        if (moves) {
            Vec3 delta = body->velocity * h;
            MoveBody(body, delta);
            me.center += delta;
        }
        for (size_t j = 0; j < s.shapes.size(); ++j) {
            if (j == index) continue;
            const Shape& other = s.shapes[j];
            if (other.body && other.body == body) continue;  // parts of one body do not collide
            const Vec3 gap = me.center - other.center;
            const float far = me.radius + kFarMargin;
            if (std::fabs(gap.x) > other.extent.x + far || std::fabs(gap.y) > other.extent.y + far ||
                std::fabs(gap.z) > other.extent.z + far)
                continue;
            Vec3 normal, point;
            float depth;
            if (!Touch(me, other, normal, depth, point)) continue;
            bool trigger = me.trigger || other.trigger;
            if (trigger) {
                NoteTouch(me.collider, other.collider, true, normal, point);
                continue;
            }
            if (!dynamic) continue;  // kinematic spheres report no solid contacts
            NoteTouch(me.collider, other.collider, false, normal, point);
            if (depth > 0) {
                MoveBody(body, normal * depth);
                me.center += normal * depth;
            }
            float into = Vec3::Dot(body->velocity, normal);
            if (into < 0) body->velocity -= normal * into;
        }
    }
}

template <class F>
void SendTo(GameObject* go, F&& f) {
    const auto& comps = go->Components();
    for (size_t i = 0; i < comps.size() && go->activeInHierarchy(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i].get());
        if (b && b->enabled && b->awoken) f(*b);
    }
}

bool StillIn(const Collider* c) {
    return c->IsActiveAndEnabled();
}

void Dispatch(const Pair& p) {
    Collider* mover = p.mover;
    Collider* other = p.a == mover ? p.b : p.a;
    GameObject* mg = mover->gameObject;
    GameObject* og = other->gameObject;
    if (p.trigger) {
        if (StillIn(mover) && StillIn(other)) SendTo(mg, [&](Behaviour& b) { b.OnTriggerEnter(*other); });
        if (StillIn(mover) && StillIn(other)) SendTo(og, [&](Behaviour& b) { b.OnTriggerEnter(*mover); });
        return;
    }
    if (StillIn(mover) && StillIn(other)) {
        Collision c{og, other, p.normal, p.point};
        SendTo(mg, [&](Behaviour& b) { b.OnCollisionEnter(c); });
        // A body on a parent object hears the contacts of its child colliders too.
        RigidBody* body = BodyOf(mg);
        if (body && body->gameObject != mg && StillIn(mover) && StillIn(other))
            SendTo(body->gameObject, [&](Behaviour& b) { b.OnCollisionEnter(c); });
    }
    if (StillIn(mover) && StillIn(other)) {
        Collision c{mg, mover, -p.normal, p.point};
        SendTo(og, [&](Behaviour& b) { b.OnCollisionEnter(c); });
    }
}

}  // namespace

void Physics::Step(Scene& scene, float dt) {
    State& s = S();
    Refresh(scene);
    if (dt < 0) dt = 0;

    // Bodies without a sweeping sphere move freely; sweeping ones move inside Sweep.
    for (auto& be : s.liveBodies) {
        RigidBody* b = be.body;
        if (!Takes(b) || b->isKinematic) continue;
        if (b->useGravity) b->velocity += gravity * dt;
        b->gameObject->transform.localEulerAngles += b->angularVelocity * dt;
        if (!be.sweep || !Takes(be.sweep)) MoveBody(b, b->velocity * dt);
    }

    MakeShapes();

    s.next.clear();
    for (size_t i = 0; i < s.shapes.size(); ++i)
        if (s.shapes[i].sphere && s.shapes[i].body) Sweep(i, dt);

    // Collect the contacts that began before calling anyone: callbacks may change the scene.
    s.begun.clear();
    for (auto& p : s.next)
        if (!FindPair(s.current, p.a, p.b)) s.begun.push_back(p);
    s.current.swap(s.next);
    s.next.clear();

    for (auto& p : s.begun) Dispatch(p);

    // Objects switched off by a callback leave their pairs; touching again later begins again.
    s.current.erase(std::remove_if(s.current.begin(), s.current.end(),
                                   [](const Pair& p) { return !StillIn(p.a) || !StillIn(p.b); }),
                    s.current.end());
}

void Physics::Prefetch(const Scene& scene) {
    const State& s = S();
    // Live lists a little out of date still name components of this scene: close enough.
    if (s.scene != &scene || s.serial != scene.Serial() || s.version != scene.ComponentsVersion()) return;
    auto object = [](const void* p, size_t bytes) {
        PrefetchLine(p);
        PrefetchLine(static_cast<const char*>(p) + bytes - 1);
    };
    for (const BodyEntry& be : s.liveBodies) object(be.body, sizeof(RigidBody));
    for (const ColliderEntry& ce : s.liveColliders) {
        object(ce.collider, sizeof(Collider));
        ce.transform->Prefetch();
    }
    // The shapes are written anew each step.
    const char* shapes = reinterpret_cast<const char*>(s.shapes.data());
    const size_t shapeBytes = s.liveColliders.size() * sizeof(Shape);
    for (size_t o = 0; o < shapeBytes && o < s.shapes.capacity() * sizeof(Shape); o += 64)
        PrefetchLineToWrite(shapes + o);
    // A shape reads its parent's matrix and its whole chain's scale: each level asked for once the
    // one below has had the time to arrive (the shared ones near the root cost one load).
    for (const ColliderEntry& ce : s.liveColliders)
        if (const Transform* p = ce.transform->parent) p->Prefetch();
    for (const ColliderEntry& ce : s.liveColliders)
        if (const Transform* p = ce.transform->parent; p && p->parent) p->parent->Prefetch();
}

void Physics::Touch(Scene& scene, RigidBody* body) {
    State& s = S();
    if (!body) return;
    Refresh(scene);
    MakeShapes();
    s.next.clear();
    for (size_t i = 0; i < s.shapes.size(); ++i)
        if (s.shapes[i].sphere && s.shapes[i].body == body) Sweep(i, 0);
    s.begun.clear();
    for (auto& p : s.next)
        if (!FindPair(s.current, p.a, p.b)) {
            s.begun.push_back(p);
            s.current.push_back(p);  // the next step sees them as going on, not beginning
        }
    s.next.clear();
    for (auto& p : s.begun)
        if (p.trigger) Dispatch(p);
    for (auto& p : s.begun)
        if (!p.trigger) Dispatch(p);
    s.current.erase(std::remove_if(s.current.begin(), s.current.end(),
                                   [](const Pair& p) { return !StillIn(p.a) || !StillIn(p.b); }),
                    s.current.end());
}

void Physics::Reset() {
    State& s = S();
    s.scene = nullptr;
    s.version = ~0ull;
    s.activity = ~0ull;
    s.bodies.clear();
    s.colliders.clear();
    s.liveBodies.clear();
    s.liveColliders.clear();
    s.shapes.clear();
    s.current.clear();
    s.next.clear();
    s.begun.clear();
}

void RigidBody::AddExplosionForce(float force, Vec3 center, float radius) {
    if (isKinematic || !gameObject) return;
    Vec3 d = gameObject->transform.Position() - center;
    float len = d.Length();
    if (radius > 0 && len > radius) return;
    float falloff = radius > 0 ? 1 - len / radius : 1;
    Vec3 dir = len > 1e-6f ? d / len : Vec3{0, 1, 0};
    velocity += dir * (force * falloff / (mass > 0 ? mass : 1));
}

}  // namespace engine
