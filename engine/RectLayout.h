#pragma once
// How UI rectangles nest: each RectTransform maps its own rectangle into the canvas through its
// parents' scales. Hit testing and drawing walk the tree top-down with these frames, so a whole
// tree costs one pass instead of a walk up from every element.
#include "engine/Components.h"

namespace engine {

struct RectFrame {
    RectTransform::Rect local{0, 0, DesignResolution().x, DesignResolution().y};  // parent's units
    Vec2 scale{1, 1};  // local units to canvas units
    Vec2 offset{0, 0};

    static RectFrame Canvas() { return {}; }
    // The frame of a child laid out inside this one.
    RectFrame Child(const RectTransform& rt) const;
    // This frame's rectangle in canvas units (origin bottom-left), width and height >= 0.
    RectTransform::Rect World() const;
};

// The frame of an object: a Canvas spans the whole canvas; an object without a RectTransform
// passes its parent's frame on.
RectFrame FrameOf(const GameObject& go);

}  // namespace engine
