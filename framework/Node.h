#pragma once
// The base of every scene object of the game: a live/not-live lifecycle independent of the
// object's existence, cached parts and its own tween sequences.
//
// Order: Awake (scene load or pool cloning) fills the parts and calls OnStart; Start (before
// the first frame) hides a node that is not live unless `autocreate` is set, which makes it live.
#include <cstdint>

#include "engine/Types.h"
#include "framework/Tweener.h"

class Pool;

class Node : public Tweener {
public:
    // Physics motion saved by Node_Pause::Pause.
    struct PauseState {
        bool state = false;
        engine::Vec3 velocity{0, 0, 0};
        engine::Vec3 angularVelocity{0, 0, 0};
    };
    struct States {
        bool create = false;  // live: created and shown
        bool pool = false;    // returns to `pool` when destroyed
    };

    bool autocreate = false;
    int32_t poolIndex = 0;
    Pool* pool = nullptr;
    PauseState pause;
    States states;

    void Awake() override;      // Base::Awake, then OnStart
    void Start() override;      // the start rule above
    void OnDisable() override;  // StopTweens(false)

    virtual void OnStart() {}
    virtual void OnCreate() {}
    virtual void OnDestroy() {}

    // Not live -> live: activate; with action also zero velocities and OnCreate. A live node is
    // returned unchanged.
    virtual Node* Create(bool action = true);
    // Runs when live, or always when action is false: deactivate, return to the pool; with
    // action also StopTweens(true) and OnDestroy.
    virtual void Destroy(bool action = true);

    bool IsCreated() const { return states.create; }
};
