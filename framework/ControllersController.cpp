/*
 * Answers screen, pointer and camera-bounds queries and keeps the application pause flag. The
 * bounds corners both come from GetCameraBounds, so a subclass that supplies a camera changes them
 * together. Pause and Resume set the flag before running their hook, while SetPause runs none; a
 * call that would not change the flag does nothing.
 */
#include "framework/ControllersController.h"

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"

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
    // With no camera, or a height that cannot be divided by, the result is a zero-size box at the
    // origin.
    if (!camera || h <= 0) return b;
    const float half = camera->orthographicSize;
    // Half-height 5 on a 1080 by 1920 screen gives a width of 2 * 5 * 1080 / 1920 = 5.625 and a
    // height of 10.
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
    TracePause(true);  // before the hooks: where the song stood as the pause began
    OnPause();
}

void Controller::Resume() {
    if (!pause) return;
    pause = false;
    OnResume();
    TracePause(false);  // after the hooks: where the song goes on from
    pauseSource_ = "popup";
}

void Controller::PauseFor(const char* source) {
    // Checked before the source is written, so a pause already running keeps the name it began
    // with.
    if (pause) return;
    pauseSource_ = source ? source : "popup";
    Pause();
}

void Controller::SetPause(bool p) {
    if (p == pause) return;
    pause = p;
    TracePause(p);
    if (!p) pauseSource_ = "popup";
}

void Controller::TracePause(bool on) const {
    if (!engine::Trace::Enabled()) return;
    engine::Trace::Event("pause",
                         {{"on", on}, {"source", pauseSource_}, {"music", engine::Audio::MusicTime()}});
}

void Controller::SwitchPause() {
    if (pause)
        Resume();
    else
        Pause();
}

}  // namespace Controllers
