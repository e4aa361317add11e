#pragma once
// Tween helpers: each appends one step to the node's open sequence (opening one if none is
// open) and returns it, so the caller can still set the easing. A step list reads:
//
//     Delay(this, 0.5f);
//     Finish(this, [this] { OnReady(); });
//     Sequence(this);                       // closes it; it starts playing at the next step
//
//     Scale(this, 0.4f, 1.3f).SetEase(engine::Ease::InSine);
//     Scale(this, 0.1f, 1.2f).SetEase(engine::Ease::InOutSine);
//     Sequence(this);
//     RotateBy(this, 0.1f, -10.0f);         // a second sequence, side by side with the first
//     RotateBy(this, 0.1f, 20.0f);
//     Sequence(this);
//     Spawn(this);                          // says so; they run in parallel anyway
//
// Every tween targets the node, so StopTweens(true) and Destroy(true) kill it. Helpers on a node
// without the needed part make no tween and return an inactive handle.
// Note: the free `Color` below hides engine::Color under `using namespace engine;` - write
// `engine::Color` in such files.
#include <string_view>

#include "engine/Function.h"
#include "engine/Tween.h"
#include "engine/Types.h"
#include "framework/Tweener.h"

namespace engine {
struct RenderTexture;
}

class Tweener_Delay {
public:
    static engine::Tween Delay(Tweener* node, float time);            // returns the sequence
    static engine::Tween Delay(Tweener* node, float min, float max);  // uniform in [min, max]
};

class Tweener_Misc {
public:
    static void Finish(Tweener* node, engine::Action callback);
    // Runs each time one cycle of the open sequence ends (once per loop).
    static void Complete(Tweener* node, engine::Action callback);
    static void Loops(Tweener* node);                         // forever, restart
    static void Loops(Tweener* node, engine::LoopType type);  // forever
    static void Loops(Tweener* node, int count, engine::LoopType type);
    static void Name(Tweener* node, std::string_view name);
};

class Tweener_Move {
public:
    // Absolute: the anchored position of the UI rectangle when there is one, else the local position.
    static engine::Tween Move(Tweener* node, float time, float x, float y, float z);
    // Relative and blendable; UI rectangles move their anchored position.
    static engine::Tween MoveBy(Tweener* node, float time, float x, float y, float z);
    static engine::Tween MoveBy(Tweener* node, float time, float x, float y);
    // To the local position (x, y, z) with `jumps` arcs of `power` height.
    static engine::Tween Jump(Tweener* node, float time, float x, float y, float z, float power, int jumps);
};

class Tweener_Rotate {
public:
    static engine::Tween Rotate(Tweener* node, float time, float x, float y, float z);
    static engine::Tween Rotate(Tweener* node, float time, float angle);  // Z only
    static engine::Tween RotateBy(Tweener* node, float time, float x, float y, float z);
    static engine::Tween RotateBy(Tweener* node, float time, float angle);
};

class Tweener_Scale {
public:
    static engine::Tween Scale(Tweener* node, float time, float x, float y, float z);
    static engine::Tween Scale(Tweener* node, float time, float s);
    static engine::Tween ScaleBy(Tweener* node, float time, float x, float y, float z);
    static engine::Tween ScaleBy(Tweener* node, float time, float s);
};

class Tweener_Color {
public:
    // Alpha of the first part present: group, sprite, UI image, UI text, renderer.
    static engine::Tween Fade(Tweener* node, float time, float alpha);
    // Colour of the first part present: camera background, sprite, mesh renderer, UI image, UI text.
    static engine::Tween Color(Tweener* node, float time, engine::Color color);
    static engine::Tween Color(Tweener* node, float time, float r, float g, float b, float a);
};

class Tweener_Shake {
public:
    static engine::Tween Shake(Tweener* node, float time, float strength, int vibrato = 10,
                               float randomness = 90, bool fade = true);
};

class Tweener_Size {
public:
    static engine::Tween Size(Tweener* node, float time, float width, float height);
};

class Tweener_Progress {
public:
    static engine::Tween Progress(Tweener* node, float time, float value);  // fill amount 0..1
};

class Tweener_Camera {
public:
    static engine::Tween Field(Tweener* node, float time, float degrees);
};

// Short forms for step lists.
inline engine::Tween Delay(Tweener* n, float time) {
    return Tweener_Delay::Delay(n, time);
}
inline engine::Tween Delay(Tweener* n, float min, float max) {
    return Tweener_Delay::Delay(n, min, max);
}
inline void Finish(Tweener* n, engine::Action cb) {
    Tweener_Misc::Finish(n, std::move(cb));
}
inline void Complete(Tweener* n, engine::Action cb) {
    Tweener_Misc::Complete(n, std::move(cb));
}
inline void Loops(Tweener* n) {
    Tweener_Misc::Loops(n);
}
inline void Loops(Tweener* n, engine::LoopType type) {
    Tweener_Misc::Loops(n, type);
}
inline void Loops(Tweener* n, int count, engine::LoopType type) {
    Tweener_Misc::Loops(n, count, type);
}
inline void Name(Tweener* n, std::string_view name) {
    Tweener_Misc::Name(n, name);
}
inline void Sequence(Tweener* n) {
    if (n) n->Sequence();
}
inline void Spawn(Tweener* n) {
    if (n) n->Spawn();
}
inline engine::Tween Move(Tweener* n, float t, float x, float y, float z) {
    return Tweener_Move::Move(n, t, x, y, z);
}
inline engine::Tween MoveBy(Tweener* n, float t, float x, float y, float z) {
    return Tweener_Move::MoveBy(n, t, x, y, z);
}
inline engine::Tween MoveBy(Tweener* n, float t, float x, float y) {
    return Tweener_Move::MoveBy(n, t, x, y);
}
inline engine::Tween Jump(Tweener* n, float t, float x, float y, float z, float power, int jumps) {
    return Tweener_Move::Jump(n, t, x, y, z, power, jumps);
}
inline engine::Tween Rotate(Tweener* n, float t, float x, float y, float z) {
    return Tweener_Rotate::Rotate(n, t, x, y, z);
}
inline engine::Tween Rotate(Tweener* n, float t, float angle) {
    return Tweener_Rotate::Rotate(n, t, angle);
}
inline engine::Tween RotateBy(Tweener* n, float t, float x, float y, float z) {
    return Tweener_Rotate::RotateBy(n, t, x, y, z);
}
inline engine::Tween RotateBy(Tweener* n, float t, float angle) {
    return Tweener_Rotate::RotateBy(n, t, angle);
}
inline engine::Tween Scale(Tweener* n, float t, float x, float y, float z) {
    return Tweener_Scale::Scale(n, t, x, y, z);
}
inline engine::Tween Scale(Tweener* n, float t, float s) {
    return Tweener_Scale::Scale(n, t, s);
}
inline engine::Tween ScaleBy(Tweener* n, float t, float x, float y, float z) {
    return Tweener_Scale::ScaleBy(n, t, x, y, z);
}
inline engine::Tween ScaleBy(Tweener* n, float t, float s) {
    return Tweener_Scale::ScaleBy(n, t, s);
}
inline engine::Tween Fade(Tweener* n, float t, float alpha) {
    return Tweener_Color::Fade(n, t, alpha);
}
inline engine::Tween Color(Tweener* n, float t, engine::Color c) {
    return Tweener_Color::Color(n, t, c);
}
inline engine::Tween Color(Tweener* n, float t, float r, float g, float b, float a) {
    return Tweener_Color::Color(n, t, r, g, b, a);
}
inline engine::Tween Shake(Tweener* n, float t, float strength, int vibrato = 10, float randomness = 90,
                           bool fade = true) {
    return Tweener_Shake::Shake(n, t, strength, vibrato, randomness, fade);
}
inline engine::Tween Size(Tweener* n, float t, float w, float h) {
    return Tweener_Size::Size(n, t, w, h);
}
inline engine::Tween Progress(Tweener* n, float t, float value) {
    return Tweener_Progress::Progress(n, t, value);
}
inline engine::Tween Field(Tweener* n, float t, float degrees) {
    return Tweener_Camera::Field(n, t, degrees);
}
