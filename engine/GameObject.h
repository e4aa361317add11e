#pragma once
// Scene objects: a GameObject has a name, tag, layer, active flag, a transform with a parent and
// children, and typed components. Behaviours receive the lifecycle calls the game is written for.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Types.h"

namespace engine {

class GameObject;
class Scene;
class Collider;
struct Collision;
struct PointerEvent;

// Laid out for the passes that every collider, renderer and element makes each frame: the first
// line holds the local values and the parent (all that a walk up the chain for scale or rotation
// reads), the second what the kept world matrix was made from, the third the matrix itself.
class alignas(64) Transform {
public:
    Vec3 localPosition{0, 0, 0};
    Vec3 localEulerAngles{0, 0, 0};  // degrees
    Vec3 localScale{1, 1, 1};
    Transform* parent = nullptr;

private:
    mutable const Transform* worldParent_ = nullptr;
    mutable uint64_t worldParentStamp_ = 0;
    mutable Vec3 worldFrom_[3] = {};   // the local position, rotation and scale world_ was made from
    mutable uint64_t worldStamp_ = 0;  // 0 until made; then new for every rebuild
    mutable uint64_t checkedIn_ = 0;   // the read scope in which world_ was last found current

public:
    GameObject* gameObject = nullptr;
    std::vector<Transform*> children;

    Mat4 LocalMatrix() const { return Mat4::TRS(localPosition, localEulerAngles, localScale); }
    Mat4 WorldMatrix() const { return World(); }
    // The world matrix, kept between calls: rebuilt only when this transform's local values, its
    // parent or the parent's world matrix changed since it was made. The local values are public
    // fields written everywhere, so the check compares them instead of trusting a dirty flag.
    const Mat4& World() const {
        if (readScope_ != 0 && checkedIn_ == readScope_) return world_;
        return CheckWorld();
    }
    Vec3 Position() const;  // world position
    void SetPosition(Vec3 world);
    Vec3 LossyScale() const;
    Vec3 EulerAngles() const;  // world rotation, approximated as the sum of the chain
    // Reparents; when worldPositionStays is true the world position and scale are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Vec3 Forward() const;
    // Starts loading the lines a world-matrix check reads (the local values and parent, what the
    // matrix was made from, the matrix) without waiting for them: a pass over many transforms
    // asks for all of them first, so a frame on cold caches loads them side by side instead of
    // one pointer after another.
    void Prefetch() const;

private:
    friend class TransformReadScope;
    const Mat4& CheckWorld() const;
    void RebuildWorld(const Mat4* parentWorld, uint64_t parentStamp) const;
    static inline uint64_t readScope_ = 0;  // the read scope in force; 0: none
    alignas(64) mutable Mat4 world_;
};

// A stretch of code that only reads transforms (no local value or parent changes while one is
// held): a world matrix found current once inside it is trusted for the rest of it, so a pass over
// many objects under the same parents checks each parent once instead of once per child. Scopes
// nest; the outermost one ends the trust.
class TransformReadScope {
public:
    TransformReadScope();
    ~TransformReadScope();
    TransformReadScope(const TransformReadScope&) = delete;
    TransformReadScope& operator=(const TransformReadScope&) = delete;
};

class Component {
public:
    // What the hot walks (lifecycle lists, UI hit test) need to know of a component without a
    // dynamic_cast or a type-name compare. The UI parts are final classes, so a kind is exact.
    enum class Kind : uint8_t {
        OTHER,
        BEHAVIOUR,
        RECT_TRANSFORM,
        CANVAS,
        CANVAS_GROUP,
        IMAGE,
        SELECTABLE,
        RECT_MASK
    };
    Component() = default;
    explicit Component(Kind k) : kind(k) {}
    virtual ~Component() = default;
    GameObject* gameObject = nullptr;
    bool enabled = true;
    const Kind kind = Kind::OTHER;
    Transform& transform() const;
    bool IsActiveAndEnabled() const { return enabled && objectActive_; }
    // Whether its object is active in the hierarchy (what activeInHierarchy says, read here).
    bool InActiveObject() const { return objectActive_; }
    // The bytes of the whole object (its most derived class), for passes that prefetch it.
    uint32_t Footprint() const { return footprint_; }

private:
    friend class GameObject;
    uint32_t footprint_ = 0;
    // A copy of the object's activeInHierarchy, kept by the object: the passes that ask every
    // component each frame read one line instead of following the pointer to the object.
    bool objectActive_ = false;
};

// Anything with lifecycle calls. Every hook is empty by default.
class Behaviour : public Component {
public:
    Behaviour() : Component(Kind::BEHAVIOUR) {}
    virtual void Awake() {}  // creation hook: once, when the object comes into existence
    // Start (once, before the first frame the object is active), Update, LateUpdate and
    // FixedUpdate are declared below: overrides may be public, but only the scene calls the
    // defaults, so an override can never chain up into them.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    // UI pointer events, delivered to the behaviours of the topmost hit UI rectangle.
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    // Whether this behaviour wants pointer events (hit testing skips objects without one).
    virtual bool HandlesPointer() const { return false; }

    bool awoken = false;
    bool started = false;

private:
    friend class Scene;
    // The per-frame hooks. An empty default notes that it ran, so the scene drops this behaviour
    // from that hook's list and never calls it for nothing again.
    enum : uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };
    virtual void Start() {}
    virtual void Update() { emptyHooks_ |= kUpdate; }
    virtual void LateUpdate() { emptyHooks_ |= kLateUpdate; }
    virtual void FixedUpdate() { emptyHooks_ |= kFixedUpdate; }
    uint8_t emptyHooks_ = 0;
    uint32_t sceneOrder_ = 0;  // registration order in its scene, which the passes keep
};

inline Behaviour* AsBehaviour(Component* c) {
    return c && c->kind == Component::Kind::BEHAVIOUR ? static_cast<Behaviour*>(c) : nullptr;
}

class GameObject {
public:
    // First, so the transform's hot lines start the object.
    Transform transform;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Scene* scene = nullptr;

    GameObject(Scene* s, std::string n);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        raw->footprint_ = static_cast<uint32_t>(sizeof(T));
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_final_v<T> && requires { T::kKind; }) {
            for (auto& c : components_)
                if (c->kind == T::kKind) return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : transform.children)
            if (auto* t = ch->gameObject->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    GameObject* Parent() const { return transform.parent ? transform.parent->gameObject : nullptr; }
    GameObject* FindChild(const std::string& childName) const;

    // Internal: recomputes activeInHierarchy for this subtree and sends enable/disable hooks.
    void RefreshHierarchyActive();

private:
    void Attach(std::unique_ptr<Component> c);
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
};

}  // namespace engine
