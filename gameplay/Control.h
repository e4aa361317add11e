#pragma once
// The steering: a horizontal drag becomes a target x for the ball, which approaches it by a fixed
// share of the remaining distance every frame, kept inside the track; the camera slides with it.
// A touch on the play area also starts the run from the menu or the prepare screen.
#include <cstdint>

#include "engine/Scene.h"
#include "engine/Types.h"
#include "framework/Entity.h"

class Button;

class Control : public Entity {
public:
    bool bind = false;       // a drag is in progress
    bool state = false;      // the ball is moving toward a target
    bool direction = false;  // the target lies to the right (+x)
    engine::Vec2 current{0, 0};
    float step = 0;
    float position = 0;     // drag anchor in world units
    float destination = 0;  // signed distance still to cover (negative toward +x)
    // Scene settings (section "control" of the scene data).
    float scale = 180;  // pixels of finger travel per world unit
    float factor = 4;   // frames over which a target is approached
    float cameraPositionRange = 1.5f;
    float cameraPositionFactor = 0.5f;
    float elementPositionRange = 3.2f;
    // Keys, d-pad and stick move the target at up to `keySpeed` world units per second, reached
    // along a ramp of time constant `keyRamp` seconds, so a held key eases in like a drag.
    float keySpeed = 10;
    float keyRamp = 0.1f;
    float keyVelocity = 0;  // the target's sideways speed, units per second
    float keyTarget = 0;
    bool keySteer = false;  // the target comes from keys this moment
    Button* playArea = nullptr;

    // The steering object under `parent`.
    static Control* Build(engine::Scene& scene, engine::GameObject* parent);
    // The full-screen play-area button under `canvas`, wired to the steering's handlers. Put it
    // first under the canvas so every screen's buttons lie above it.
    static Button* BuildPlayArea(engine::Scene& scene, engine::GameObject* canvas, Control* control);

    void OnStart() override;  // reads the scene settings
    void LoadSettings();
    void Update() override;  // the steering step in GAME and PREPARE

    // A tap on the play area (or Space/Enter/A): from the menu or the prepare screen, the run starts.
    void Start();
    // One frame of steering by keys, pad or stick (`axis` -1..1) over `dt` seconds.
    void SteerByKeys(float axis, float dt);

    virtual void OnPointerDown();
    virtual void OnPointerUp();
    virtual void OnPointerMove();
    virtual void OnPointerUpdate();
    virtual void OnMenu() { Reset(); }
    virtual void OnGame() {}
    virtual void OnFinish() { Reset(); }
    virtual void OnRevive() {}
    virtual void OnStore() {}
    virtual void OnRent() {}
    virtual void OnMore() {}
    virtual void OnWheel() {}
    virtual void OnCapture() {}
    virtual void OnPromotion() {}
    virtual void OnLose() { Reset(); }
    virtual void Reset();
    virtual void UpdateMenu() {}
    virtual void UpdatePrepare() {}
    virtual void UpdateFinish() {}
    virtual void UpdateRevive() {}
    virtual void UpdateStore() {}
    virtual void UpdateRent() {}
    virtual void UpdateMore() {}
    virtual void UpdateWheel() {}
    virtual void UpdateCapture() {}
    virtual void UpdatePromotion() {}
    virtual void UpdateGame() {}

    // One steering step on the ball's x: returns the unclamped x (what the camera follows).
    float Steer(float x);
    float ClampBall(float x) const;
    float CameraX(float unclampedX) const;

protected:
    // The pointer's offset from the screen's centre in world units.
    float PointerOffset() const;
    void Apply(float x);  // moves the ball and the camera
    bool InSteeringState() const;
};
