#pragma once
// The generic controller the platform layer talks to: screen size, pointer, camera bounds, the
// application pause flag and the analytics getters (empty / 0 here; the game's Controller
// overrides them). The application-pause and focus hooks are the engine's
// OnApplicationPause(bool) / OnApplicationFocus(bool).
#include <cstdint>
#include <string>

#include "engine/Components.h"
#include "engine/Types.h"
#include "framework/Node.h"

namespace Controllers {

class Controller : public Node {
public:
    struct Bounds {
        engine::Vec3 center{0, 0, 0};
        engine::Vec3 size{0, 0, 0};
        engine::Vec3 Max() const { return center + size * 0.5f; }
        engine::Vec3 Min() const { return center - size * 0.5f; }
    };

    bool pause = false;  // shadows Node::pause (the physics record) on purpose: the app pause flag

    virtual int GetWidth();
    virtual int GetHeight();
    virtual engine::Vec2 GetMousePosition();  // pixels
    virtual bool GetMouseState();             // primary pointer held
    // Orthographic view of half-height h: centred at the origin, size (2h * width / height, 2h, 0).
    virtual Bounds GetCameraBounds();
    virtual engine::Vec2 GetBoundsMax();
    virtual engine::Vec2 GetBoundsMin();
    virtual engine::Camera* GetCamera() { return nullptr; }
    void OnApplicationPause(bool isPaused) override {}
    void OnApplicationFocus(bool focused) override {}
    virtual void OnPause() {}
    virtual void OnResume() {}
    virtual void Pause();   // sets the flag and calls OnPause when clear
    virtual void Resume();  // clears it and calls OnResume when set
    // Pause() on behalf of `source` ("popup", "ad", "focus", "revive", "controller"): the trace names it on
    // the pause and on the resume that ends it.
    void PauseFor(const char* source);
    const char* PauseSource() const { return pauseSource_; }
    virtual void SwitchPause();
    virtual bool IsPause() { return pause; }
    virtual std::string GetScreenName() { return {}; }
    virtual std::string GetTheme() { return {}; }
    virtual int32_t GetSessionCount() { return 0; }
    virtual int32_t GetPlayTime() { return 0; }
    virtual int32_t GetBeginCurrency() { return 0; }
    virtual float GetLevelProgress() { return 0; }
    virtual int32_t GetCurrency() { return 0; }
    // Writes the flag without the hooks (traced all the same).
    void SetPause(bool p);

private:
    void TracePause(bool on) const;
    const char* pauseSource_ = "popup";
};

}  // namespace Controllers
