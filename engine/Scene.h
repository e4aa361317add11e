#pragma once
// The scene owns every object. Objects are made once and kept until the scene goes; pools reuse
// them. The scene runs the behaviour lifecycle each frame in creation order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

// A prefab is a factory that builds an object tree under `parent` and returns its root. Pools
// call it to clone their template; the scene then runs the new tree's creation hooks.
using Prefab = std::function<GameObject*(Scene& scene, GameObject* parent)>;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene of the running game (the last one made); components reach it through their object.
    static Scene* Current();

    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // Builds a prefab and runs Awake on the new tree at once (as a clone comes into existence).
    // `prepare` sees the built tree before it wakes, so a clone's creation hooks find it wired.
    GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr,
                            const std::function<void(GameObject*)>& prepare = nullptr);
    // Runs Awake on every behaviour not yet awoken (call once after building the scene by hand).
    void AwakeAll();

    // One lifecycle pass each; the app loop calls them in this order.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);

    template <class T>
    T* FindObjectOfType() const {
        for (auto& o : objects_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    GameObject* Find(const std::string& name) const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    const std::vector<Behaviour*>& Behaviours() const { return behaviours_; }
    const std::vector<Component*>& AllComponents() const { return components_; }
    // Grows whenever a component is added, so subsystems can cache their lists.
    uint64_t ComponentsVersion() const { return componentsVersion_; }
    // Unique per scene made in this process: caches keyed on a scene's address alone would take
    // a new scene built where an old one was for the old one.
    uint64_t Serial() const { return serial_; }

    // Internal, from GameObject.
    void Register(Component* c);

private:
    void AwakeTree(GameObject* root);
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Component*> components_;
    uint64_t componentsVersion_ = 0;
    static uint64_t NextSerial() {
        static uint64_t next = 0;
        return ++next;
    }
    uint64_t serial_ = NextSerial();
};

}  // namespace engine
