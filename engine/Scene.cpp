#include "engine/Scene.h"

namespace engine {

namespace {
Scene* gCurrent = nullptr;
}

Scene::Scene() {
    gCurrent = this;
    objects_.reserve(1024);
    behaviours_.reserve(1024);
    components_.reserve(4096);
}

Scene::~Scene() {
    if (gCurrent == this) gCurrent = nullptr;
    // Children hold raw parent pointers; drop the links before the objects go.
    for (auto& o : objects_) {
        o->transform.parent = nullptr;
        o->transform.children.clear();
    }
    objects_.clear();
}

Scene* Scene::Current() {
    return gCurrent;
}

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(this, name));
    GameObject* g = objects_.back().get();
    if (parent) g->transform.SetParent(&parent->transform, false);
    return g;
}

GameObject* Scene::Instantiate(const Prefab& prefab, GameObject* parent,
                               const std::function<void(GameObject*)>& prepare) {
    if (!prefab) return nullptr;
    GameObject* root = prefab(*this, parent);
    if (!root) return nullptr;
    if (parent && root->Parent() != parent) root->transform.SetParent(&parent->transform, false);
    if (prepare) prepare(root);
    AwakeTree(root);
    return root;
}

void Scene::AwakeTree(GameObject* root) {
    // Awake runs for the whole tree, active or not: objects come into existence all at once.
    for (auto& c : root->Components()) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->awoken) {
            b->awoken = true;
            b->Awake();
        }
    }
    for (size_t i = 0; i < root->transform.children.size(); ++i)
        AwakeTree(root->transform.children[i]->gameObject);
}

void Scene::AwakeAll() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->awoken) {
            b->awoken = true;
            b->Awake();
        }
    }
}

void Scene::Register(Component* c) {
    components_.push_back(c);
    if (auto* b = dynamic_cast<Behaviour*>(c)) behaviours_.push_back(b);
    ++componentsVersion_;
}

void Scene::RunStarts() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->started && b->awoken && b->IsActiveAndEnabled()) {
            b->started = true;
            b->Start();
        }
    }
}

void Scene::RunFixedUpdate() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->started && b->IsActiveAndEnabled()) b->FixedUpdate();
    }
}

void Scene::RunUpdate() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->IsActiveAndEnabled() || !b->awoken) continue;
        if (!b->started) {
            b->started = true;
            b->Start();
            if (!b->IsActiveAndEnabled()) continue;
        }
        b->Update();
    }
}

void Scene::RunLateUpdate() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->started && b->IsActiveAndEnabled()) b->LateUpdate();
    }
}

void Scene::SendApplicationPause(bool paused) {
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (behaviours_[i]->awoken) behaviours_[i]->OnApplicationPause(paused);
}

void Scene::SendApplicationFocus(bool focused) {
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (behaviours_[i]->awoken) behaviours_[i]->OnApplicationFocus(focused);
}

GameObject* Scene::Find(const std::string& name) const {
    for (auto& o : objects_)
        if (o->name == name) return o.get();
    return nullptr;
}

}  // namespace engine
