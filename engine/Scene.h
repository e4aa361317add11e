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
    // Starts loading what the frame's passes will read first (the behaviours of each per-frame
    // list, their objects' transforms and those transforms' parents) without waiting for it. On
    // caches just emptied by the renderer's threads, the walks would otherwise wait for each line
    // in turn; asked for together, the lines arrive side by side. Changes nothing.
    void PrefetchFrame() const;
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
    // Grows whenever an object's activeInHierarchy changes, so subsystems can keep lists of the
    // components on active objects and skip the switched-off pooled ones without visiting them.
    uint64_t ActivityVersion() const { return activityVersion_; }
    // Unique per scene made in this process: caches keyed on a scene's address alone would take
    // a new scene built where an old one was for the old one.
    uint64_t Serial() const { return serial_; }

    // Internal, from GameObject.
    void Register(Component* c);
    // Internal, from GameObject: an object's behaviours join or leave the lifecycle lists as its
    // activeInHierarchy changes.
    void ActiveChanged(GameObject& go, bool active);

    // One lifecycle list: the behaviours a pass walks, in creation order.
    struct HookList {
        struct Entry {
            uint32_t order;
            // What PrefetchFrame asks for without reading the behaviour: its size (at most a few
            // lines) and its object's transform.
            uint32_t bytes;
            Behaviour* behaviour;
            const Transform* transform;
            // Where the behaviour's class keeps this list's hook (a line of its table of virtual
            // functions, read before the call can jump); null where not known.
            const void* hook;
        };
        std::vector<Entry> entries;
        uint64_t edits = 0;     // a walk in progress finds its place again after any edit
        int32_t hookSlot = -1;  // the hook's byte offset in a behaviour's virtual table; -1: unknown
        void Insert(Behaviour* b);
        void Remove(Behaviour* b);
        bool Contains(const Behaviour* b) const;
    };
    // How many behaviours each pass would walk now (tests, benchmarks).
    size_t PendingStarts() const { return pending_.entries.size(); }
    size_t UpdateListSize() const { return updates_.entries.size(); }
    size_t LateUpdateListSize() const { return lateUpdates_.entries.size(); }
    size_t FixedUpdateListSize() const { return fixedUpdates_.entries.size(); }

private:
    void AwakeTree(GameObject* root);
    void Join(Behaviour* b);
    void Leave(Behaviour* b);
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Component*> components_;
    // What each pass walks: the behaviours of active objects that have not started yet, and
    // those whose hook is not known to be the empty default (a behaviour leaves a list for good
    // the first time its default runs). Enabled is asked at the call: it is a plain field.
    HookList pending_;
    HookList updates_;
    HookList lateUpdates_;
    HookList fixedUpdates_;
    bool dying_ = false;
    uint64_t componentsVersion_ = 0;
    uint64_t activityVersion_ = 0;
    static uint64_t NextSerial() {
        static uint64_t next = 0;
        return ++next;
    }
    uint64_t serial_ = NextSerial();
};

}  // namespace engine
