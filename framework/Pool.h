#pragma once
// Recycles nodes cloned from a template. Slots 0..index hold live elements, index+1..capacity-1
// dormant ones, and every element's poolIndex equals its slot.
#include <cstdint>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"

class Node;
class Controller;

class Pool : public engine::Behaviour {
public:
    struct Parameters {
        int32_t count = 0;     // live elements
        int32_t index = -1;    // slot of the last live element
        int32_t capacity = 0;  // elements made so far
    };

    engine::Prefab reference;                  // template; its root carries the Node
    engine::GameObject* poolParent = nullptr;  // where clones go; none: the pool's own object
    Parameters parameters;
    std::vector<Node*> elements;
    Controller* controller = nullptr;  // given to every clone before it wakes

    // A live element: reuses a dormant one before cloning. Null only when the template is
    // missing or has no Node (logged).
    Node* Create();
    template <class T>
    T* Create() {
        return dynamic_cast<T*>(Create());
    }
    Node* CreateElement();
    // Takes slot i back (called by Node::Destroy). Slots outside the live range are ignored.
    void Destroy(int32_t i);

    Node* Element();
    Node* Element(int32_t i);
    int32_t Count() const { return parameters.count; }
    std::vector<Node*>& GetElements() { return elements; }
    const engine::Prefab& GetReference() const { return reference; }

    // Deactivates every live element without OnDestroy; elements stay for reuse.
    void Clear();
    void Pause();
    void Resume();
    // Makes dormant elements until `capacity` reaches n, so a run never clones.
    void Warmup(int32_t n);
};
