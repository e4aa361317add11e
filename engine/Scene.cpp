#include "engine/Scene.h"

#include <algorithm>
#include <cstring>

#include "engine/Prefetch.h"

namespace engine {

namespace {
Scene* gCurrent = nullptr;

// The byte offset of a virtual function's entry in its class's table, under the Itanium C++ ABI
// (GCC, Clang): a pointer to a virtual member holds one more than that offset. -1 otherwise.
template <class Hook>
int32_t VirtualSlot(Hook hook) {
    struct Raw {
        uintptr_t ptr;
        ptrdiff_t adjust;
    };
    if constexpr (sizeof(Hook) != sizeof(Raw)) {
        return -1;
    } else {
        Raw raw;
        std::memcpy(&raw, &hook, sizeof raw);
        return (raw.ptr & 1) && raw.ptr < 4096 ? static_cast<int32_t>(raw.ptr - 1) : -1;
    }
}
}  // namespace

Scene::Scene() {
    gCurrent = this;
    pending_.hookSlot = VirtualSlot(&Behaviour::Start);
    updates_.hookSlot = VirtualSlot(&Behaviour::Update);
    lateUpdates_.hookSlot = VirtualSlot(&Behaviour::LateUpdate);
    fixedUpdates_.hookSlot = VirtualSlot(&Behaviour::FixedUpdate);
    objects_.reserve(1024);
    behaviours_.reserve(1024);
    // The store alone wakes over a thousand behaviours; a list that grew would move mid-frame.
    for (HookList* list : {&pending_, &updates_, &lateUpdates_, &fixedUpdates_}) list->entries.reserve(4096);
    components_.reserve(4096);
}

Scene::~Scene() {
    if (gCurrent == this) gCurrent = nullptr;
    // Destructors may switch objects off; the lists are not kept any more.
    dying_ = true;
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
        if (Behaviour* b = AsBehaviour(c.get()); b && !b->awoken) {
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
    if (Behaviour* b = AsBehaviour(c)) {
        b->sceneOrder_ = static_cast<uint32_t>(behaviours_.size());
        behaviours_.push_back(b);
        if (b->gameObject && b->gameObject->activeInHierarchy()) Join(b);
    }
    ++componentsVersion_;
}

void Scene::HookList::Insert(Behaviour* b) {
    auto at = std::lower_bound(entries.begin(), entries.end(), b->sceneOrder_,
                               [](const Entry& e, uint32_t order) { return e.order < order; });
    if (at != entries.end() && at->behaviour == b) return;
    // A behaviour's hooks read its own fields anywhere in it; most are a few lines long.
    constexpr uint32_t kMostBytes = 512;
    const char* hook = nullptr;
    if (hookSlot >= 0) {
        const char* table = nullptr;
        std::memcpy(&table, static_cast<const void*>(b), sizeof table);
        hook = table + hookSlot;
    }
    entries.insert(at, Entry{b->sceneOrder_, std::clamp(b->Footprint(), 1u, kMostBytes), b,
                             b->gameObject ? &b->gameObject->transform : nullptr, hook});
    ++edits;
}

void Scene::HookList::Remove(Behaviour* b) {
    auto at = std::lower_bound(entries.begin(), entries.end(), b->sceneOrder_,
                               [](const Entry& e, uint32_t order) { return e.order < order; });
    if (at == entries.end() || at->behaviour != b) return;
    entries.erase(at);
    ++edits;
}

bool Scene::HookList::Contains(const Behaviour* b) const {
    auto at = std::lower_bound(entries.begin(), entries.end(), b->sceneOrder_,
                               [](const Entry& e, uint32_t order) { return e.order < order; });
    return at != entries.end() && at->behaviour == b;
}

void Scene::Join(Behaviour* b) {
    if (!b->started) pending_.Insert(b);
    if (!(b->emptyHooks_ & Behaviour::kUpdate)) updates_.Insert(b);
    if (!(b->emptyHooks_ & Behaviour::kLateUpdate)) lateUpdates_.Insert(b);
    if (!(b->emptyHooks_ & Behaviour::kFixedUpdate)) fixedUpdates_.Insert(b);
}

void Scene::Leave(Behaviour* b) {
    pending_.Remove(b);
    updates_.Remove(b);
    lateUpdates_.Remove(b);
    fixedUpdates_.Remove(b);
}

void Scene::ActiveChanged(GameObject& go, bool active) {
    ++activityVersion_;
    if (dying_) return;
    for (auto& c : go.Components()) {
        Behaviour* b = AsBehaviour(c.get());
        if (!b || b->gameObject != &go) continue;
        if (active)
            Join(b);
        else
            Leave(b);
    }
}

namespace {

// A walk over a list that the calls it makes may edit (objects switched on or off, behaviours
// made, starts and empty hooks dropped): after an edit it finds the first entry past the last
// one it visited, so each behaviour is met at its place in creation order, as if the walk had
// asked every behaviour of the scene in turn.
class Walk {
public:
    explicit Walk(const Scene::HookList& list) : list_(list), edits_(list.edits) {}
    Behaviour* Peek() {
        const auto& e = list_.entries;
        if (edits_ != list_.edits) {
            edits_ = list_.edits;
            i_ = static_cast<size_t>(std::upper_bound(e.begin(), e.end(), after_,
                                                      [](int64_t order, const Scene::HookList::Entry& x) {
                                                          return order < x.order;
                                                      }) -
                                     e.begin());
        }
        while (i_ < e.size() && e[i_].order <= after_) ++i_;
        return i_ < e.size() ? e[i_].behaviour : nullptr;
    }
    // Everything up to `order` counts as visited; call before calling into a behaviour.
    void Past(uint32_t order) { after_ = order; }

private:
    const Scene::HookList& list_;
    uint64_t edits_;
    size_t i_ = 0;
    int64_t after_ = -1;
};

}  // namespace

void Scene::RunStarts() {
    Walk walk(pending_);
    while (Behaviour* b = walk.Peek()) {
        walk.Past(b->sceneOrder_);
        if (b->started) {
            pending_.Remove(b);
            continue;
        }
        if (!b->awoken || !b->IsActiveAndEnabled()) continue;
        b->started = true;
        pending_.Remove(b);
        b->Start();
    }
}

void Scene::RunFixedUpdate() {
    Walk walk(fixedUpdates_);
    while (Behaviour* b = walk.Peek()) {
        walk.Past(b->sceneOrder_);
        if (!b->started || !b->IsActiveAndEnabled()) continue;
        b->FixedUpdate();
        if (b->emptyHooks_ & Behaviour::kFixedUpdate) fixedUpdates_.Remove(b);
    }
}

// Walks the behaviours with an Update and those not started yet together, in creation order:
// a behaviour that becomes active during the frame starts here, at its place among the updates.
void Scene::RunUpdate() {
    Walk updates(updates_), pending(pending_);
    for (;;) {
        Behaviour* bu = updates.Peek();
        Behaviour* bp = pending.Peek();
        if (!bu && !bp) break;
        const bool update = bu && (!bp || bu->sceneOrder_ <= bp->sceneOrder_);
        Behaviour* b = update ? bu : bp;
        updates.Past(b->sceneOrder_);
        pending.Past(b->sceneOrder_);
        if (!b->IsActiveAndEnabled() || !b->awoken) continue;
        if (!b->started) {
            b->started = true;
            pending_.Remove(b);
            b->Start();
            if (!update || !b->IsActiveAndEnabled()) continue;
        }
        if (!update) continue;
        b->Update();
        if (b->emptyHooks_ & Behaviour::kUpdate) updates_.Remove(b);
    }
}

void Scene::RunLateUpdate() {
    Walk walk(lateUpdates_);
    while (Behaviour* b = walk.Peek()) {
        walk.Past(b->sceneOrder_);
        if (!b->started || !b->IsActiveAndEnabled()) continue;
        b->LateUpdate();
        if (b->emptyHooks_ & Behaviour::kLateUpdate) lateUpdates_.Remove(b);
    }
}

void Scene::PrefetchFrame() const {
    const HookList* lists[] = {&fixedUpdates_, &updates_, &lateUpdates_, &pending_};
    for (const HookList* list : lists)
        for (const HookList::Entry& e : list->entries) {
            const char* at = reinterpret_cast<const char*>(e.behaviour);
            for (uint32_t o = 0; o < e.bytes; o += 64) PrefetchLine(at + o);
            PrefetchLine(at + e.bytes - 1);
            PrefetchLine(e.hook);
            if (e.transform) e.transform->Prefetch();
        }
    // The parents' lines once the children's have had the time to arrive, then the grandparents';
    // the few shared ones (the track, the pools) are met again and again and cost one load each.
    for (const HookList* list : lists)
        for (const HookList::Entry& e : list->entries)
            if (e.transform && e.transform->parent) e.transform->parent->Prefetch();
    for (const HookList* list : lists)
        for (const HookList::Entry& e : list->entries)
            if (e.transform && e.transform->parent && e.transform->parent->parent)
                e.transform->parent->parent->Prefetch();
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
