/*
 * Works out how far to slide a text sideways so that it stays inside the camera's view. FitLocalX
 * estimates the text's world width and passes it with the parent's x axis to Shift, which does the
 * clamping in view space and converts the move back to units of that axis.
 */
#include "gameplay/ScreenFit.h"

#include <algorithm>
#include <cmath>

#include "engine/Components.h"
#include "engine/GameObject.h"

float ScreenFit::Aspect() {
    const engine::Vec2 design = engine::DesignResolution();
    return design.x / design.y;
}

float ScreenFit::TextWidth(std::string_view text, float lineHeight) {
    size_t longest = 0, run = 0;
    // The loop runs one step past the last character so that the final line, which has no newline,
    // is counted too. "+5\nGreat" gives 5 characters, hence a width of 3.2 line heights.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            longest = std::max(longest, run);
            run = 0;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++run;  // UTF-8: count code points, not bytes
        }
    }
    return static_cast<float>(longest) * kCharWidth * lineHeight;
}

float ScreenFit::Shift(const engine::Camera& camera, engine::Vec3 point, engine::Vec3 axis, float width) {
    const engine::Mat4 view = camera.ViewMatrix();
    const engine::Vec3 eye = view.TransformPoint(point);
    const engine::Vec3 dir = view.TransformDirection(axis);
    // An axis pointing almost straight along the view or up the screen would make the division at
    // the end blow up.
    if (std::fabs(dir.x) < 1e-4f) return 0;
    float half;  // half the view width, in world units at the point's depth
    if (camera.orthographic) {
        half = camera.orthographicSize * Aspect();
    } else {
        const float depth = -eye.z;
        if (depth <= camera.nearClip) return 0;
        half = depth * std::tan(camera.fieldOfView * engine::kDeg2Rad * 0.5f) * Aspect();
    }
    half *= 1.0f - kMargin;
    float x = eye.x;
    // This test also keeps the clamp's lower bound below its upper one. With half 4.8, width 2 and
    // x 4.5, the limit is 3.8, so the text moves by -0.7 in view space, or -1.4 along an axis
    // whose dir.x is 0.5.
    if (width * 0.5f >= half)
        x = 0;
    else
        x = std::clamp(x, -half + width * 0.5f, half - width * 0.5f);
    return (x - eye.x) / dir.x;
}

float ScreenFit::FitLocalX(const engine::Camera* camera, const engine::Transform& parent,
                           const engine::TextMesh& mesh, std::string_view text, engine::Vec3 local) {
    if (!camera || !camera->gameObject) return local.x;
    const engine::Mat4 world = parent.WorldMatrix();
    const engine::Vec3 scale = parent.LossyScale();
    // The renderer draws a line characterSize * fontSize / 10 units tall, times the scale.
    const float lineHeight = mesh.characterSize * static_cast<float>(mesh.fontSize) / 10.0f;
    // The absolute value keeps the width positive under a mirrored parent.
    const float width = TextWidth(text, lineHeight) * std::fabs(scale.x);
    const engine::Vec3 axis = world.TransformDirection({1, 0, 0});
    return local.x + Shift(*camera, world.TransformPoint(local), axis, width);
}
