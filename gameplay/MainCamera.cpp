/*
 * Sets up the game camera, moves it after the ball and colours the gradient behind the scene.
 * OnStart reads the scene settings and finds the camera and background that Build put on the same
 * object. OnMenu snaps the camera to its place behind the ball; Update then closes part of the
 * remaining gap per frame in GAME and PREPARE. UpdateColor picks the gradient and is called on
 * state changes, by the plate builder's Reset and when the accessibility settings change.
 */
#include "gameplay/MainCamera.h"

#include "application/Controller.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "framework/Accessibility.h"
#include "framework/Extensions.h"
#include "framework/NodeAccess.h"
#include "gameplay/Character.h"

namespace {
constexpr const char* kSection = "camera";

bool Following(Controller* c) {
    return c && (c->state == Controller::State::GAME || c->state == Controller::State::PREPARE);
}
}  // namespace

MainCamera* MainCamera::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("Main Camera", parent);
    go->tag = "MainCamera";
    auto* camera = go->AddComponent<engine::Camera>();
    camera->fieldOfView = 90;
    go->AddComponent<engine::GradientBackground>();
    auto* node = go->AddComponent<MainCamera>();
    node->autocreate = true;
    return node;
}

void MainCamera::OnStart() {
    // Each member's current value is passed as the fallback, so the defaults in the class apply
    // where the scene data has no entry.
    offsetZ = SceneData::Value<float>(kSection, "offsetZ", offsetZ);
    height = SceneData::Value<float>(kSection, "height", height);
    tilt = SceneData::Value<float>(kSection, "tilt", tilt);
    farClip = SceneData::Value<float>(kSection, "farClip", farClip);
    follow = SceneData::Value<float>(kSection, "follow", follow);
    cam = components.camera;
    if (cam) cam->farClip = farClip;
    gameObject->transform.SetPosition({0, height, -5});
    gameObject->transform.localEulerAngles = {tilt, 0, 0};
    background = gameObject->GetComponent<engine::GradientBackground>();
}

void MainCamera::Update() {
    // Compares a generation number instead of the colours, so the sky is remade once per change.
    // It stands before the Following test because the switch must also take effect in states where
    // the camera rests.
    if (look_ != Accessibility::Generation()) {
        look_ = Accessibility::Generation();
        UpdateColor();  // the sky follows the high-contrast switch
    }
    if (!Following(controller)) return;
    Character* ball = controller->character;
    if (!ball || !ball->IsCreated()) return;
    engine::Transform& t = gameObject->transform;
    engine::Vec3 p = t.Position();
    // Only z is changed. x is read and written back as it was, which preserves the sideways
    // movement made by the steering.
    p.z = Follow(p.z, ball->gameObject->transform.Position().z, offsetZ, follow);
    t.SetPosition(p);
}

// With z 0, the ball at 20, offset -10.5 and share 0.125, the target is 9.5 and the result 1.1875.
// Each step leaves 7/8 of the gap. The share is per call and not scaled by elapsed time, so the
// frame rate affects how fast the camera catches up.
float MainCamera::Follow(float z, float ballZ, float offset, float share) {
    return z + (ballZ + offset - z) * share;
}

void MainCamera::OnGameShow() {
    Create(true);
}
void MainCamera::OnGameHide() {
    Destroy(true);
}
void MainCamera::OnGameHide(int32_t) {
    Destroy(true);
}

void MainCamera::OnMenu() {
    ResetToZero();
    UpdateColor();
}

void MainCamera::OnPrepare() {
    UpdateColor();
}

// Places the camera exactly on the follow target, so the next follow step starts without a gap. x
// returns to 0, and a missing ball counts as z 0.
void MainCamera::ResetToZero() {
    float ballZ = 0;
    if (controller && controller->character)
        ballZ = controller->character->gameObject->transform.Position().z;
    gameObject->transform.SetPosition({0, height, ballZ + offsetZ});
}

// High contrast wins over a colour skin, and the radial gradient is the fallback, also when there
// is no environment. Every branch sets mode, top and bottom together, since any of them may be
// left from the previous look. Before OnStart has found the background the call does nothing.
void MainCamera::UpdateColor() {
    if (!background) return;
    Environment* env = controller ? controller->environment : nullptr;
    if (Accessibility::HighContrast()) {
        background->mode = engine::GradientMode::VERTICAL;
        background->bottom = Accessibility::HighContrastPalette().skyBottom;
        background->top = Accessibility::HighContrastPalette().skyTop;
    } else if (env && env->IsColorSkin()) {
        const Environment::ColorScheme& scheme = env->GetColorScheme();
        background->mode = engine::GradientMode::VERTICAL;
        background->bottom = scheme.bgBottom;  // key at time 0
        background->top = scheme.bgTop;        // key at time 1
    } else {
        background->mode = engine::GradientMode::RADIAL;
        background->top = ToColor(kRadialTop);
        background->bottom = ToColor(kRadialBottom);
    }
    // The renderer reads the gradient every frame, so there is no dirty flag to raise.
}
