/*
 * Keeps a node's live flag in step with its object's active state, from the first Awake and Start
 * through each later Create and Destroy.
 */
#include "framework/Node.h"

#include "framework/Pool.h"

void Node::Awake() {
    Base::Awake();
    OnStart();
}

void Node::Start() {
    if (states.create) return;  // code made it live already
    if (autocreate)
        Create(true);
    else
        Destroy(false);
}

void Node::OnDisable() {
    StopTweens(false);
}

Node* Node::Create(bool action) {
    if (states.create) return this;
    // Set before activation, so a Start that follows finds the node live and leaves it alone.
    states.create = true;
    if (gameObject) gameObject->SetActive(true);
    if (action) {
        if (components.rigidBody) {
            components.rigidBody->velocity = {0, 0, 0};
            components.rigidBody->angularVelocity = {0, 0, 0};
        }
        if (components.rigidBody2d) {
            components.rigidBody2d->velocity = {0, 0};
            components.rigidBody2d->angularVelocity = 0;
        }
        OnCreate();
    }
    return this;
}

void Node::Destroy(bool action) {
    // Start passes false to hide a node that was never live, so only the action form stops here.
    if (!states.create && action) return;
    // Cleared before OnDestroy runs, so a Destroy() call from that hook returns at once.
    states.create = false;
    if (gameObject) gameObject->SetActive(false);
    if (states.pool && pool) pool->Destroy(poolIndex);
    if (action) {
        StopTweens(true);
        OnDestroy();
    }
}
