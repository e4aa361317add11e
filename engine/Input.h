#pragma once
// Mouse and touch become one primary pointer. UI pointer events go to the topmost interactive
// rectangle under the pointer; the back key is Escape. Keys and game controllers arrive through the
// same queue: named keys (steer, confirm, pause, back, fullscreen), the stick's sideways axis, and
// a focus that moves between the top layer's buttons. Tests, autoplay and replays inject events here.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Types.h"

namespace engine {
class Scene;
class GameObject;

struct PointerEvent {
    Vec2 position;        // screen pixels, origin top-left
    Vec2 canvasPosition;  // design units, origin bottom-left
    GameObject* target = nullptr;
};

// What a key or controller button means to the game; keyboards and pads map onto these.
enum class Key : uint8_t { NONE, LEFT, RIGHT, UP, DOWN, CONFIRM, PAUSE, BACK, FULLSCREEN, COUNT };

struct InputEvent {
    enum class Type : uint8_t {
        POINTER_DOWN,
        POINTER_MOVE,
        POINTER_UP,
        KEY_DOWN,
        KEY_UP,
        AXIS,
        PAD_LOST,
        RESIZE,
        FOCUS_LOST,
        SCROLL  // value: mouse-wheel notches, positive away from the player
    };
    Type type = Type::POINTER_MOVE;
    Vec2 pixels{0, 0};  // pointer position; RESIZE: the new size
    Key key = Key::NONE;
    float value = 0;  // AXIS: -1..1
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
    // Mouse-wheel notches of this frame (positive: away from the player, i.e. scroll up).
    static float ScrollDelta();
    // The object the held press went down on (null when none, or once cancelled).
    static GameObject* PressedObject();
    // A press that became a drag is not a tap: the pressed object hears its pointer-up now and
    // no click when the pointer is released.
    static void CancelPress();

    // Event injection (window events, tests, autoplay). Positions in pixels.
    static void InjectPointerDown(Vec2 pixels);
    static void InjectPointerMove(Vec2 pixels);
    static void InjectPointerUp(Vec2 pixels);
    static void InjectBackKey();
    static void InjectKey(Key key, bool down);
    static void InjectAxis(float value);  // the stick's sideways axis, -1..1 (dead zone applied)
    static void InjectPadLost();          // a game controller went away
    static void InjectScroll(float notches);
    static void InjectFocusLost();  // the window lost the focus: the scene hears it as it is handled
    static void Inject(const InputEvent& event);

    // Keys as of this frame.
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    // Sideways steering from keys, d-pad or stick, -1..1: held keys win over the stick.
    static float SteerAxis();
    static bool PadLostThisFrame();
    static bool FocusLostThisFrame();
    // The object a press at `canvas` (design units) would reach, null when none.
    static GameObject* Pick(Scene& scene, Vec2 canvas);

    // Focus for keys and pads: navigation keys move it among the buttons of the topmost layer,
    // CONFIRM presses the focused one. The game switches navigation off while the arrows steer.
    static void SetNavigation(bool enabled);
    static GameObject* Focused();
    static void ClearFocus();
    // Puts the focus back on `go` (a dialog closing hands it to the button that opened it);
    // ignored while navigation is off or when `go` is not live.
    static void SetFocus(GameObject* go);
    // CONFIRM went to the focused button this frame (the game should not act on it too).
    static bool ConfirmUsed();
    // Buttons a key could press now: the topmost layer's enabled, visible, focusable ones.
    static void FocusCandidates(Scene& scene, std::vector<GameObject*>& out);
    // Clicks `go` as a pointer would (down, up, click at its centre).
    static void Press(GameObject* go);

    // Every event as it is handled (replays record these), with the frame it was handled in.
    static void SetListener(std::function<void(const InputEvent&)> listener);

    // Once per frame before Update: latches this frame's edges and dispatches UI events.
    static void BeginFrame(Scene& scene);
    static void Reset();

    // Pixels to canvas design units (origin bottom-left), letter-boxed like the view.
    static Vec2 ToCanvas(Vec2 pixels);
};
}  // namespace engine
