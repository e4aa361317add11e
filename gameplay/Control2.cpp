/*
 * Steers the ball from UpdateGame, with the inherited Steer giving the next x and ApplyWithCamera
 * placing ball and camera.
 */
#include "gameplay/Control2.h"

#include "application/Controller.h"
#include "gameplay/Character.h"

Control2* Control2::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("Control2", parent);
    auto* node = go->AddComponent<Control2>();
    node->autocreate = true;
    return node;
}

void Control2::OnStart() {
    Control::OnStart();
    if (controller) cam = controller->GetCamera();
}

void Control2::UpdateGame() {
    if (!controller) return;
    Character* ball = controller->character;
    if (!ball) return;
    ApplyWithCamera(Steer(ball->gameObject->transform.Position().x));
}

void Control2::ApplyWithCamera(float x) {
    engine::Transform& t = controller->character->gameObject->transform;
    engine::Vec3 p = t.Position();
    p.x = ClampBall(x);
    t.SetPosition(p);
    // Set-up may have come before the main camera existed, so the lookup is repeated until it
    // yields one.
    if (!cam && controller->cameras.main) cam = controller->GetCamera();
    if (cam) {
        engine::Transform& ct = cam->gameObject->transform;
        engine::Vec3 cp = ct.Position();
        // The camera takes the unclamped x: with the default ranges, x = 4 puts the ball at 3.2
        // and the camera at 1.5 * 0.5 = 0.75.
        cp.x = CameraX(x);
        cp.z = p.z;
        ct.SetPosition(cp);
    }
}
