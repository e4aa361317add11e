#include "gameplay/Control.h"

#include <algorithm>
#include <cmath>

#include "application/Controller.h"
#include "application/SceneData.h"
#include "engine/Clock.h"
#include "engine/Components.h"
#include "engine/Input.h"
#include "framework/Button.h"
#include "gameplay/Character.h"
#include "gameplay/MainCamera.h"
#include "screens/Menu.h"
#include "screens/Prepare.h"

namespace {
constexpr const char* kSection = "control";
using State = Controller::State;

// Hides the screen (when the scene has it) and then starts the run.
template <class S>
void HideThenPlay(Controller* c, S* screen) {
    if (screen)
        screen->Hide([c] { c->ChangeState(State::GAME); });
    else
        c->ChangeState(State::GAME);
}
}  // namespace

Control* Control::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("Control", parent);
    // The colour the environment tweens and the track's effects copy; never drawn.
    auto* mesh = go->AddComponent<engine::MeshRenderer>();
    mesh->enabled = false;
    auto* node = go->AddComponent<Control>();
    node->autocreate = true;
    return node;
}

Button* Control::BuildPlayArea(engine::Scene& scene, engine::GameObject* canvas, Control* control) {
    engine::GameObject* go = scene.CreateObject("PlayArea", canvas);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* image = go->AddComponent<engine::Image>();
    image->color = engine::Color::Clear();  // a touch surface, not a picture
    auto* button = go->AddComponent<Button>();
    button->autocreate = true;
    // The play area is the surface under every screen, not a button to focus with keys.
    go->AddComponent<engine::Selectable>()->focusable = false;
    if (control) {
        control->playArea = button;
        button->pointerDown.push_back([control] { control->OnPointerDown(); });
        button->pointerUp.push_back([control] { control->OnPointerUp(); });
        button->pointerMove.push_back([control] { control->OnPointerMove(); });
    }
    return button;
}

void Control::OnStart() {
    LoadSettings();
}

void Control::LoadSettings() {
    scale = SceneData::Value<float>(kSection, "scale", scale);
    factor = SceneData::Value<float>(kSection, "factor", factor);
    cameraPositionRange = SceneData::Value<float>(kSection, "cameraPositionRange", cameraPositionRange);
    cameraPositionFactor = SceneData::Value<float>(kSection, "cameraPositionFactor", cameraPositionFactor);
    elementPositionRange = SceneData::Value<float>(kSection, "elementPositionRange", elementPositionRange);
    keySpeed = std::clamp(SceneData::Value<float>(kSection, "keySpeed", keySpeed), 0.5f, 50.0f);
    keyRamp = std::clamp(SceneData::Value<float>(kSection, "keyRamp", keyRamp), 0.01f, 1.0f);
    if (!(factor >= 1)) factor = 1;  // fewer than one frame would overshoot every step
    if (!(scale > 0)) scale = 120;
}

float Control::PointerOffset() const {
    if (!controller) return 0;
    const float w = static_cast<float>(controller->GetWidth());
    const float px = controller->GetMousePosition().x;
    // `scale` is given for the design width, so a drag feels the same in any window size.
    const float pixelsPerUnit = scale * (w > 0 ? w / engine::DesignResolution().x : 1);
    return (px - w / 2) / pixelsPerUnit;
}

void Control::Start() {
    if (!controller) return;
    Controller* c = controller;
    if (c->state == State::MENU) {
        HideThenPlay(c, c->screens.menu);
    } else if (c->state == State::PREPARE) {
        HideThenPlay(c, c->screens.prepare);
    }
}

void Control::OnPointerDown() {
    if (!controller) return;
    Start();
    Controller* c = controller;
    const State s = c->state;
    if (s == State::MENU || s == State::PREPARE || s == State::GAME) {
        Character* ball = c->character;
        if (!ball) return;
        bind = true;
        position = ball->gameObject->transform.Position().x - PointerOffset();
    }
}

void Control::OnPointerUp() {
    Reset();
}

void Control::OnPointerMove() {
    OnPointerUpdate();
}

void Control::OnPointerUpdate() {
    if (!controller || controller->state != State::GAME || !bind) return;
    Character* ball = controller->character;
    if (!ball || !ball->IsCreated()) return;
    state = true;
    const float target = position + PointerOffset();
    current = {target, 0};
    destination = ball->gameObject->transform.Position().x - target;
    direction = destination < 0;
    step = std::fabs(destination) / factor;
}

void Control::Reset() {
    bind = false;
    destination = 0;
    step = 0;
    keyVelocity = 0;
    keySteer = false;
}

void Control::SteerByKeys(float axis, float dt) {
    Character* ball = controller ? controller->character : nullptr;
    if (!ball || !ball->IsCreated() || !(dt > 0)) return;
    axis = std::isfinite(axis) ? std::clamp(axis, -1.0f, 1.0f) : 0.0f;
    // A first-order ramp: the speed eases toward the deflection, never jumps to it. Letting go
    // brakes twice as fast, so the ball stops close to where the player let go.
    const float ramp = std::fabs(axis * keySpeed) < std::fabs(keyVelocity) ? keyRamp * 0.5f : keyRamp;
    const float blend = 1 - std::exp(-dt / ramp);
    keyVelocity += (axis * keySpeed - keyVelocity) * blend;
    if (axis == 0 && std::fabs(keyVelocity) < 0.01f) keyVelocity = 0;
    const float x = ball->gameObject->transform.Position().x;
    if (!keySteer) {
        if (axis == 0) return;
        keySteer = true;
        keyTarget = x;
    }
    keyTarget = ClampBall(keyTarget + keyVelocity * dt);
    // The same approach as a drag: a share of the remaining distance every frame.
    state = true;
    current = {keyTarget, 0};
    destination = x - keyTarget;
    direction = destination < 0;
    step = std::fabs(destination) / factor;
    if (keyVelocity == 0) keySteer = false;  // the target rests; the approach runs out by itself
}

bool Control::InSteeringState() const {
    return controller && (controller->state == State::GAME || controller->state == State::PREPARE);
}

void Control::Update() {
    if (!InSteeringState()) return;
    Character* ball = controller->character;
    if (!ball) return;
    // A held drag wins over the keys.
    if (controller->state == State::GAME && !controller->IsPause() && !bind)
        SteerByKeys(engine::Input::SteerAxis(), engine::Clock::deltaTime);
    Apply(Steer(ball->gameObject->transform.Position().x));
}

float Control::Steer(float x) {
    if (!state) return x;
    if (direction) {
        destination += step;
        x += step;
        if (destination >= 0) state = false;
    } else {
        destination -= step;
        x -= step;
        if (destination <= 0) state = false;
    }
    return x;
}

float Control::ClampBall(float x) const {
    return std::clamp(x, -elementPositionRange, elementPositionRange);
}

float Control::CameraX(float x) const {
    const float r = cameraPositionRange;
    return std::clamp(std::clamp(x, -r, r) * cameraPositionFactor, -r, r);
}

void Control::Apply(float x) {
    engine::Transform& t = controller->character->gameObject->transform;
    engine::Vec3 p = t.Position();
    p.x = ClampBall(x);
    t.SetPosition(p);
    if (MainCamera* cam = controller->cameras.main) {
        engine::Transform& ct = cam->gameObject->transform;
        engine::Vec3 cp = ct.Position();
        cp.x = CameraX(x);
        ct.SetPosition(cp);
    }
}
