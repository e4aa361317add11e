#include "framework/ControllersController.h"

#include "engine/Input.h"

namespace Controllers {

int Controller::GetWidth() {
    return engine::Input::ScreenWidth();
}
int Controller::GetHeight() {
    return engine::Input::ScreenHeight();
}
engine::Vec2 Controller::GetMousePosition() {
    return engine::Input::MousePosition();
}
bool Controller::GetMouseState() {
    return engine::Input::GetMouseButton();
}

Controller::Bounds Controller::GetCameraBounds() {
    Bounds b;
    engine::Camera* camera = GetCamera();
    const int h = GetHeight();
    if (!camera || h <= 0) return b;
    const float half = camera->orthographicSize;
    b.size = {2 * half * static_cast<float>(GetWidth()) / static_cast<float>(h), 2 * half, 0};
    return b;
}

engine::Vec2 Controller::GetBoundsMax() {
    const engine::Vec3 m = GetCameraBounds().Max();
    return {m.x, m.y};
}

engine::Vec2 Controller::GetBoundsMin() {
    const engine::Vec3 m = GetCameraBounds().Min();
    return {m.x, m.y};
}

void Controller::Pause() {
    if (pause) return;
    pause = true;
    OnPause();
}

void Controller::Resume() {
    if (!pause) return;
    pause = false;
    OnResume();
}

void Controller::SwitchPause() {
    if (pause)
        Resume();
    else
        Pause();
}

}  // namespace Controllers
