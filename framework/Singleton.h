#pragma once
// Singleton<T>: one lazily made plain object. SingletonMono<T>: one scene component of type T,
// found in the current scene or made on a new object "[@TypeName]". T derives from
// SingletonMono<T> (optionally over another behaviour base, e.g. SingletonMono<T, Node>), so a
// component that goes away clears the held pointer.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/Scene.h"

template <class T>
class Singleton {
public:
    static T* Instance() {
        static T object;
        return &object;
    }
    static T* instance() { return Instance(); }
};

// Readable class name (namespace included), for object names and log lines.
template <class T>
std::string TypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

template <class T, class BaseT = engine::Behaviour>
class SingletonMono : public BaseT {
public:
    ~SingletonMono() override {
        if (held_ == static_cast<void*>(this)) held_ = nullptr;
    }

    // The held component; finds or makes one when none is held. Null only without a scene.
    static T* Instance() {
        if (held_) return held_;
        engine::Scene* scene = engine::Scene::Current();
        if (!scene) return nullptr;
        if (T* found = scene->FindObjectOfType<T>()) return held_ = found;
        const std::string name = "[@" + TypeName<T>() + "]";
        engine::GameObject* root = scene->Instantiate([&name](engine::Scene& s, engine::GameObject* parent) {
            engine::GameObject* g = s.CreateObject(name, parent);
            g->AddComponent<T>();
            return g;
        });
        return held_ = root ? root->GetComponent<T>() : nullptr;
    }
    static T* instance() { return Instance(); }
    static bool IsInstanceValid() { return held_ != nullptr; }
    // Renames the host object to the bare type name.
    static void Reset() {
        if (held_ && held_->gameObject) held_->gameObject->name = TypeName<T>();
    }

private:
    static inline T* held_ = nullptr;
};
