#pragma once
// A second steering entity beside Control: the same drag handling, but it steers only in GAME
// (from its UpdateGame step) and also pulls the camera's z to the ball. It is kept as a named
// variant of the game's steering; the scene builds none and the controller's `control` is a
// Control.
#include <vector>

#include "engine/Components.h"
#include "gameplay/Control.h"

class Control2 : public Control {
public:
    std::vector<engine::Vec2> curve;  // an animation curve the steering does not use
    Node* levelEditor = nullptr;      // unused
    engine::Camera* cam = nullptr;    // the controller's camera, cached at set-up

    static Control2* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnStart() override;
    void Update() override {}  // no per-frame step of its own
    void UpdateGame() override;

protected:
    void ApplyWithCamera(float x);
};
