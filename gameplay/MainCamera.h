#pragma once
// The game camera: looks down the track from above and behind the ball, follows it forward with a
// per-frame smoothing (the steering moves it sideways), and draws a two-colour gradient behind
// the scene whose colours follow the current skin.
#include <cstdint>

#include "engine/Components.h"
#include "engine/Scene.h"
#include "framework/Accessibility.h"
#include "framework/Entity.h"

class MainCamera : public Entity {
public:
    static constexpr const char* kRadialTop = "#B46FD7";     // centre of the radial gradient
    static constexpr const char* kRadialBottom = "#7327A9";  // its edge

    engine::Camera* cam = nullptr;
    float offsetZ = -10.5f;
    engine::GradientBackground* background = nullptr;
    // Scene settings (section "camera" of the scene data).
    float height = 7;
    float tilt = 25;
    float farClip = 250;
    float follow = 0.125f;  // share of the gap closed per frame

    // The camera object: camera and gradient background.
    static MainCamera* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnStart() override;  // camera set-up and placement
    void Update() override;   // forward follow in GAME and PREPARE

    virtual void OnGameShow();
    virtual void OnGameHide();
    virtual void OnGameHide(int32_t i);
    void OnMenu();
    void OnFinish() {}
    void OnPrepare();
    void OnGame() {}
    void OnResume() {}
    void ResetToZero();
    void Reset() {}
    void UpdateColor();

    // One follow step: z moved toward ballZ + offsetZ by `follow` of the gap.
    static float Follow(float z, float ballZ, float offsetZ, float follow);

private:
    uint32_t look_ = Accessibility::Generation();  // the accessibility switches the sky was made for
};
