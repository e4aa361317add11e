/*
 * Turns anchors, pivots, sizes and scales into canvas rectangles. A frame starts as the whole
 * canvas at the current design resolution, Child derives a nested rectangle's frame from its
 * parent's, and World maps the result to canvas units. FrameOf recurses up to the root or the
 * nearest Canvas and applies Child on the way back.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/RectLayout.h"

namespace engine {

namespace {
Vec2 gDesign{1080, 1920};
}  // namespace

Vec2 DesignResolution() {
    return gDesign;
}

void SetDesignResolution(Vec2 size) {
    auto ok = [](float v) { return std::isfinite(v) && v >= 1 && v <= 16384; };
    if (!ok(size.x) || !ok(size.y)) {
        Log::Warning("UI: design resolution " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                     " is out of range, keeping " + std::to_string(int(gDesign.x)) + "x" +
                     std::to_string(int(gDesign.y)));
        return;
    }
    gDesign = size;
}

RectFrame RectFrame::Child(const RectTransform& rt) const {
    const RectTransform::Rect& p = local;
    // Anchors 0 and 1 on a parent 1080 wide with sizeDelta -40 give 1040; equal anchors leave
    // sizeDelta alone as the size.
    Vec2 size{(rt.anchorMax.x - rt.anchorMin.x) * p.w + rt.sizeDelta.x,
              (rt.anchorMax.y - rt.anchorMin.y) * p.h + rt.sizeDelta.y};
    Vec2 pivotPos{
        p.x + (rt.anchorMin.x + (rt.anchorMax.x - rt.anchorMin.x) * rt.pivot.x) * p.w + rt.anchoredPosition.x,
        p.y + (rt.anchorMin.y + (rt.anchorMax.y - rt.anchorMin.y) * rt.pivot.y) * p.h +
            rt.anchoredPosition.y};
    Vec3 s3 = rt.gameObject ? rt.gameObject->transform.localScale : Vec3{1, 1, 1};
    RectFrame f;
    f.local = {pivotPos.x - rt.pivot.x * size.x, pivotPos.y - rt.pivot.y * size.y, size.x, size.y};
    // Child units scale about the pivot, then go through this frame's own mapping.
    f.scale = {s3.x * scale.x, s3.y * scale.y};
    // Keeps the pivot in place: with parent scale 1, pivot at 100 and local scale 0.5, the offset
    // is 50, and 100 * 0.5 + 50 is 100 again.
    f.offset = {offset.x + scale.x * pivotPos.x * (1 - s3.x), offset.y + scale.y * pivotPos.y * (1 - s3.y)};
    return f;
}

RectTransform::Rect RectFrame::World() const {
    // A negative scale or size swaps the edges.
    float x0 = local.x * scale.x + offset.x, x1 = (local.x + local.w) * scale.x + offset.x;
    float y0 = local.y * scale.y + offset.y, y1 = (local.y + local.h) * scale.y + offset.y;
    return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

RectFrame FrameOf(const GameObject& go) {
    if (go.GetComponent<Canvas>()) return RectFrame::Canvas();
    RectFrame parent = go.Parent() ? FrameOf(*go.Parent()) : RectFrame::Canvas();
    if (auto* rt = go.GetComponent<RectTransform>()) return parent.Child(*rt);
    return parent;
}

RectTransform::Rect RectTransform::WorldRect() const {
    if (!gameObject) return RectFrame::Canvas().Child(*this).World();
    return FrameOf(*gameObject).World();
}

}  // namespace engine
