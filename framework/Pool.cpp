/*
 * Hands out cloned nodes and takes them back without freeing them. Create wakes the element just
 * past the live range, cloning when none is dormant, and Destroy swaps a returned element out of
 * that range. Both rely on live elements filling the front of the array, with index marking the
 * last of them.
 */
#include "framework/Pool.h"

#include "engine/Check.h"
#include "engine/Log.h"
#include "framework/Node.h"
#include "framework/NodeAccess.h"
#include "framework/Wiring.h"

Node* Pool::Create() {
    Parameters& p = parameters;
    // With index 1 and capacity 2 both slots are live, so a clone is added in slot 2. On failure
    // the counters stay untouched.
    if (p.index + 1 >= p.capacity && !CreateElement()) return nullptr;
    p.index += 1;
    p.count += 1;
    return elements[static_cast<size_t>(p.index)]->Create(true);
}

Node* Pool::CreateElement() {
    engine::Scene* scene = gameObject ? gameObject->scene : engine::Scene::Current();
    const char* name = gameObject ? gameObject->name.c_str() : "?";
    if (!scene || !reference) {
        engine::Log::Error(std::string("POOL: [") + name + "] has no template");
        return nullptr;
    }
    engine::GameObject* root =
        scene->Instantiate(reference, poolParent ? poolParent : gameObject,
                           [this](engine::GameObject* clone) { WireController(clone, controller); });
    Node* node = root ? root->GetComponent<Node>() : nullptr;
    if (!node) {
        engine::Log::Error(std::string("POOL: [") + name + "] template has no node");
        return nullptr;
    }
    // Capacity before the increment is the slot push_back is about to fill.
    node->poolIndex = parameters.capacity;
    node->states.pool = true;
    node->pool = this;
    elements.push_back(node);
    parameters.capacity += 1;
    return node;
}

void Pool::Destroy(int32_t i) {
    Parameters& p = parameters;
    if (!engine::Check(i >= 0 && i < p.capacity, "POOL: a slot the pool never made is given back")) return;
    // A slot outside the live range is already dormant: swapping it in would break the order.
    if (p.index < 0 || i > p.index) return;
    // With slots 0..3 live, returning slot 1 swaps it with 3 and index becomes 2; the returned
    // node is the next reused.
    std::swap(elements[static_cast<size_t>(i)], elements[static_cast<size_t>(p.index)]);
    elements[static_cast<size_t>(i)]->poolIndex = i;
    elements[static_cast<size_t>(p.index)]->poolIndex = p.index;
    p.count -= 1;
    p.index -= 1;
}

Node* Pool::Element() {
    return Element(parameters.index);
}

Node* Pool::Element(int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(elements.size())) return nullptr;
    return elements[static_cast<size_t>(i)];
}

void Pool::Clear() {
    for (Node* e : elements) {
        if (!e->states.create) continue;
        e->states.pool = false;
        e->Destroy(false);
        e->states.pool = true;
        // Index drops once per element destroyed: three live ones take it from 2 to -1.
        parameters.index -= 1;
    }
    parameters.count = 0;
}

void Pool::Pause() {
    for (int32_t i = 0; i <= parameters.index; ++i) Node_Pause::Pause(elements[static_cast<size_t>(i)]);
}

void Pool::Resume() {
    for (int32_t i = 0; i <= parameters.index; ++i) Node_Pause::Resume(elements[static_cast<size_t>(i)]);
}

void Pool::Warmup(int32_t n) {
    // CreateElement raises capacity by one, which ends the loop; a failed clone must return, or it
    // would never end.
    while (parameters.capacity < n) {
        Node* e = CreateElement();
        if (!e) return;
        // Dormant from the start; its Start finds it not live and leaves the pool alone.
        e->states.create = false;
        if (e->gameObject) e->gameObject->SetActive(false);
    }
}
