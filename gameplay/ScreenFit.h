#pragma once
// Keeps camera-facing world texts (the praise words and "+N" over the plates) fully inside the
// camera's view, so a word over a plate near the screen edge is not cut off.
#include <string_view>

#include "engine/Types.h"

namespace engine {
class Camera;
class TextMesh;
class Transform;
}  // namespace engine

class ScreenFit {
public:
    // DejaVu Sans Bold: a character is about this wide for a line height of 1 (digits and "+"
    // run a little wider, lower-case letters a little narrower).
    static constexpr float kCharWidth = 0.64f;
    static constexpr float kMargin = 0.04f;  // of the half view width, on each side
    // Width over height of the letter-boxed view (the design resolution's).
    static float Aspect();

    // World width of `text` (its longest line) in lines `lineHeight` world units tall.
    static float TextWidth(std::string_view text, float lineHeight);
    // The move of `point` along the world direction `axis` (per unit of axis) that brings a
    // camera-facing text of world width `width` centred there fully into the view; a text wider
    // than the view is centred. 0 when the point is behind the camera or the axis cannot move it
    // sideways.
    static float Shift(const engine::Camera& camera, engine::Vec3 point, engine::Vec3 axis, float width);
    // The local x at which `mesh` showing `text`, placed at (x, y, z) under `parent`, fits the view.
    static float FitLocalX(const engine::Camera* camera, const engine::Transform& parent,
                           const engine::TextMesh& mesh, std::string_view text, engine::Vec3 local);
};
