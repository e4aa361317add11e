#include "gameplay/Control.h"

#include <algorithm>
#include <cmath>

#include "application/Controller.h"
#include "application/SceneData.h"
#include "engine/Components.h"
#include "framework/Button.h"
#include "gameplay/Character.h"
#include "gameplay/MainCamera.h"
#if __has_include("screens/Menu.h")
#include "screens/Menu.h"
#define TAPPORI_CONTROL_MENU 1
#endif
#if __has_include("screens/Prepare.h")
#include "screens/Prepare.h"
#define TAPPORI_CONTROL_PREPARE 1
#endif

namespace {
constexpr const char* kSection = "control";
constexpr float kDesignWidth = 1080;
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
    if (control) {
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
    if (!(factor >= 1)) factor = 1;  // fewer than one frame would overshoot every step
    if (!(scale > 0)) scale = 120;
}

float Control::PointerOffset() const {
    if (!controller) return 0;
    const float w = static_cast<float>(controller->GetWidth());
    const float px = controller->GetMousePosition().x;
    // `scale` is given for the design width, so a drag feels the same in any window size.
    const float pixelsPerUnit = scale * (w > 0 ? w / kDesignWidth : 1);
    return (px - w / 2) / pixelsPerUnit;
}

void Control::OnPointerDown() {
    if (!controller) return;
    Controller* c = controller;
    if (c->state == State::MENU) {
#ifdef TAPPORI_CONTROL_MENU
        HideThenPlay(c, c->screens.menu);
#else
        c->ChangeState(State::GAME);
#endif
    } else if (c->state == State::PREPARE) {
#ifdef TAPPORI_CONTROL_PREPARE
        HideThenPlay(c, c->screens.prepare);
#else
        c->ChangeState(State::GAME);
#endif
    }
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
}

bool Control::InSteeringState() const {
    return controller && (controller->state == State::GAME || controller->state == State::PREPARE);
}

void Control::Update() {
    if (!InSteeringState()) return;
    Character* ball = controller->character;
    if (!ball) return;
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
