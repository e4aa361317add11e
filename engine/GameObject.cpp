/*
 * Computes world transforms on demand and carries reparenting, component attachment and active
 * state through the object tree. A world matrix request first brings the parent up to date, then
 * compares stamps and local values, and rebuilds only on a difference. Reparenting relinks the
 * child lists, optionally recomputes the local values, and then refreshes the active state of the
 * subtree. Stamps and read scopes use plain shared counters, and even const reads write cached
 * fields, so concurrent use needs outside synchronisation.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cstring>

#include "engine/Prefetch.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// The last stamp given out. All transforms share it, so two rebuilds never get the same number,
// and 0 stays free to mean not built.
uint64_t gWorldStamp = 0;
uint64_t gReadScopes = 0;  // read scopes opened so far
int gReadDepth = 0;

// Bit for bit: a value written back unchanged keeps the matrix, any other write rebuilds it.
bool Same(const Vec3& a, const Vec3& b) {
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    // By bits, 0.0 and -0.0 differ and cost a rebuild, while an unchanged NaN matches itself
    // instead of rebuilding at every check.
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}
}  // namespace

TransformReadScope::TransformReadScope() {
    // Only the outermost scope takes a number, and it is a new one, so a checkedIn_ left by an
    // earlier scope cannot match.
    if (gReadDepth++ == 0) Transform::readScope_ = ++gReadScopes;
}

TransformReadScope::~TransformReadScope() {
    if (--gReadDepth == 0) Transform::readScope_ = 0;
}

// The check is most calls' whole work; the rebuild, with its matrix on the stack, stays apart.
const Mat4& Transform::CheckWorld() const {
    checkedIn_ = readScope_;
    const Mat4* parentWorld = parent ? &parent->World() : nullptr;
    // Read after parent->World(), which may rebuild the parent and change its stamp.
    const uint64_t parentStamp = parent ? parent->worldStamp_ : 0;
    // A moved parent shows up through its stamp: if the child was built against 7 and the parent
    // now has 9, the child rebuilds though its local values are the same.
    if (worldStamp_ == 0 || worldParent_ != parent || worldParentStamp_ != parentStamp ||
        !Same(worldFrom_[0], localPosition) || !Same(worldFrom_[1], localEulerAngles) ||
        !Same(worldFrom_[2], localScale))
        RebuildWorld(parentWorld, parentStamp);
    return world_;
}

__attribute__((noinline)) void Transform::RebuildWorld(const Mat4* parentWorld, uint64_t parentStamp) const {
    const Mat4 local = LocalMatrix();
    world_ = parentWorld ? *parentWorld * local : local;
    worldFrom_[0] = localPosition;
    worldFrom_[1] = localEulerAngles;
    worldFrom_[2] = localScale;
    worldParent_ = parent;
    worldParentStamp_ = parentStamp;
    // Nothing is pushed down to the children; each finds the new stamp at its own next check.
    worldStamp_ = ++gWorldStamp;
}

void Transform::Prefetch() const {
    PrefetchLine(this);
    PrefetchLine(reinterpret_cast<const char*>(this) + 64);
    PrefetchLine(&world_);
}

Vec3 Transform::Position() const {
    if (!parent) return localPosition;
    // Mat4::TransformPoint written out: most callers want just this, many times a frame.
    const float* m = parent->World().m;
    const Vec3& p = localPosition;
    // The matrix is stored by columns, so m[12] to m[14] hold the parent's translation.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

void Transform::SetPosition(Vec3 world) {
    localPosition = parent ? parent->World().Inverse().TransformPoint(world) : world;
}

Vec3 Transform::LossyScale() const {
    // A per-axis product that ignores rotation between levels: x scales of 2 and 3 give 6.
    Vec3 s = localScale;
    for (Transform* p = parent; p; p = p->parent) s = Vec3::Scale(s, p->localScale);
    return s;
}

Vec3 Transform::EulerAngles() const {
    Vec3 e = localEulerAngles;
    for (Transform* p = parent; p; p = p->parent) e += p->localEulerAngles;
    return e;
}

Vec3 Transform::Forward() const {
    return World().TransformDirection({0, 0, 1}).Normalized();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    // The walks up the parent chain end only at a null parent, so a loop would hang them.
    for (Transform* p = newParent; p; p = p->parent)
        if (p == this) return;  // would make a cycle
    // Taken before relinking, because all three depend on the old parent.
    Vec3 worldPos = Position();
    Vec3 worldScale = LossyScale();
    Vec3 worldEuler = EulerAngles();
    if (parent) {
        auto& sib = parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent = newParent;
    if (parent) parent->children.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        // A world scale of 6 under a parent scale of 2 gives a local 3. A zero parent axis cannot
        // be divided out, so the world value is used as it is.
        localScale = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                      ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                      ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
        // Undoes the summing in EulerAngles, so that sum is kept rather than the exact
        // orientation.
        localEulerAngles = worldEuler - (parent ? parent->EulerAngles() : Vec3{});
    }
    if (gameObject) gameObject->RefreshHierarchyActive();
}

Transform& Component::transform() const {
    return gameObject->transform;
}

GameObject::GameObject(Scene* s, std::string n) : name(std::move(n)), scene(s) {
    transform.gameObject = this;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->gameObject = this;
    c->objectActive_ = activeInHierarchy_;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // Registered last, when the component already has its owner, its active flag and its place in
    // the list.
    if (scene) scene->Register(raw);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshHierarchyActive();
}

void GameObject::RefreshHierarchyActive() {
    GameObject* p = Parent();
    // Uses the parent's stored flag, so a parent must be refreshed before its children, as the
    // recursion below does.
    bool now = activeSelf_ && (!p || p->activeInHierarchy_);
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        // All copies change before any hook runs, so a hook that asks a sibling component sees the
        // new state.
        for (auto& c : components_) c->objectActive_ = now;
        // The lifecycle lists first, for every behaviour here, before any hook can act.
        if (scene) scene->ActiveChanged(*this, now);
        // Children first on disable would mirror nothing in particular; parents first reads naturally.
        for (auto& c : components_) {
            if (Behaviour* b = AsBehaviour(c.get())) {
                if (!b->enabled || !b->awoken) continue;
                if (now)
                    b->OnEnable();
                else
                    b->OnDisable();
            }
        }
    }
    // Children may have changed even when this object did not (re-parenting).
    for (size_t i = 0; i < transform.children.size(); ++i)
        transform.children[i]->gameObject->RefreshHierarchyActive();
}

GameObject* GameObject::FindChild(const std::string& childName) const {
    for (auto* ch : transform.children) {
        // Depth first: one child's whole subtree is searched before the next sibling, and this
        // object's own name is not tested.
        if (ch->gameObject->name == childName) return ch->gameObject;
        if (auto* g = ch->gameObject->FindChild(childName)) return g;
    }
    return nullptr;
}

}  // namespace engine
