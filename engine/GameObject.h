#pragma once
// Scene objects: a GameObject has a name, tag, layer, active flag, a transform with a parent and
// children, and typed components. Behaviours receive the lifecycle calls the game is written for.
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

class Transform {
public:
    Vec3 localPosition{0, 0, 0};
    Vec3 localEulerAngles{0, 0, 0};  // degrees
    Vec3 localScale{1, 1, 1};

    GameObject* gameObject = nullptr;
    Transform* parent = nullptr;
    std::vector<Transform*> children;

    Mat4 LocalMatrix() const { return Mat4::TRS(localPosition, localEulerAngles, localScale); }
    Mat4 WorldMatrix() const;
    Vec3 Position() const;  // world position
    void SetPosition(Vec3 world);
    Vec3 LossyScale() const;
    Vec3 EulerAngles() const;  // world rotation, approximated as the sum of the chain
    // Reparents; when worldPositionStays is true the world position and scale are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Vec3 Forward() const;
};

class Component {
public:
    virtual ~Component() = default;
    GameObject* gameObject = nullptr;
    bool enabled = true;
    Transform& transform() const;
    bool IsActiveAndEnabled() const;
};

// Anything with lifecycle calls. Every hook is empty by default.
class Behaviour : public Component {
public:
    virtual void Awake() {}  // creation hook: once, when the object comes into existence
    virtual void Start() {}  // once, before the first frame the object is active
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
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
};

class GameObject {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Transform transform;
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
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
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

// Inline: every lifecycle pass asks this of every behaviour, several times a frame.
inline bool Component::IsActiveAndEnabled() const {
    return enabled && gameObject && gameObject->activeInHierarchy();
}

}  // namespace engine
