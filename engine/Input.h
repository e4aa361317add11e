#pragma once
// Mouse and touch become one primary pointer. UI pointer events go to the topmost interactive
// rectangle under the pointer; the back key is Escape. Tests and autoplay inject events here.
#include "engine/Types.h"

namespace engine {
class Scene;
class GameObject;

struct PointerEvent {
    Vec2 position;        // screen pixels, origin top-left
    Vec2 canvasPosition;  // design units, origin bottom-left
    GameObject* target = nullptr;
};

class Input {
public:
    // Raw pointer state of this frame.
    static bool GetMouseButton();      // held
    static bool GetMouseButtonDown();  // pressed this frame
    static bool GetMouseButtonUp();    // released this frame
    static Vec2 MousePosition();       // pixels, origin top-left
    static bool GetBackKeyDown();
    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height);
    // Whether the press of this frame landed on a UI element that takes pointer events.
    static bool PointerOverUI();

    // Event injection (window events, tests, autoplay). Positions in pixels.
    static void InjectPointerDown(Vec2 pixels);
    static void InjectPointerMove(Vec2 pixels);
    static void InjectPointerUp(Vec2 pixels);
    static void InjectBackKey();

    // Once per frame before Update: latches this frame's edges and dispatches UI events.
    static void BeginFrame(Scene& scene);
    static void Reset();

    // Pixels to canvas design units (1080x1920, origin bottom-left), letter-boxed like the view.
    static Vec2 ToCanvas(Vec2 pixels);
};
}  // namespace engine
