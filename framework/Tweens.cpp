/*
 * Turns short calls on a node into tween steps on its positions, angles, scales, colours and
 * sizes. Small getter and setter pairs let the tween engine read and write a property as a Vec4. A
 * helper picks the part to animate, builds a tween with the matching pair and passes it to Add,
 * which appends it to the node's open sequence. Calls made in a row therefore play one after
 * another until the sequence is closed with Sequence(). Where a helper finds no part to animate,
 * it returns an inactive handle and adds no step.
 */
#include "framework/Tweens.h"

#include "engine/Components.h"
#include "framework/Math.h"

namespace {

using engine::Vec4;

// Accessors for the tween engine. `ctx` is the part itself.
Vec4 GetLocalPosition(void* ctx, int) {
    auto* t = static_cast<engine::Transform*>(ctx);
    return {t->localPosition.x, t->localPosition.y, t->localPosition.z, 0};
}
void SetLocalPosition(void* ctx, int, const Vec4& v) {
    // Writes all three axes together, so a tween meant to move only x still writes y and z.
    static_cast<engine::Transform*>(ctx)->localPosition = {v.x, v.y, v.z};
}

Vec4 GetAnchored(void* ctx, int) {
    auto* r = static_cast<engine::RectTransform*>(ctx);
    return {r->anchoredPosition.x, r->anchoredPosition.y, 0, 0};
}
void SetAnchored(void* ctx, int, const Vec4& v) {
    // Only x and y exist here; z and w of the value are dropped.
    static_cast<engine::RectTransform*>(ctx)->anchoredPosition = {v.x, v.y};
}

Vec4 GetEuler(void* ctx, int) {
    auto* t = static_cast<engine::Transform*>(ctx);
    // Angles are handed over as plain numbers with no wrapping, so 350 goes out as 350 and not as
    // -10.
    return {t->localEulerAngles.x, t->localEulerAngles.y, t->localEulerAngles.z, 0};
}
void SetEuler(void* ctx, int, const Vec4& v) {
    static_cast<engine::Transform*>(ctx)->localEulerAngles = {v.x, v.y, v.z};
}

Vec4 GetScale(void* ctx, int) {
    auto* t = static_cast<engine::Transform*>(ctx);
    return {t->localScale.x, t->localScale.y, t->localScale.z, 0};
}
void SetScale(void* ctx, int, const Vec4& v) {
    static_cast<engine::Transform*>(ctx)->localScale = {v.x, v.y, v.z};
}

Vec4 FromColor(const engine::Color& c) {
    // Channels map r, g, b, a to x, y, z, w; ToColor must keep the same order.
    return {c.r, c.g, c.b, c.a};
}
engine::Color ToColor(const Vec4& v) {
    return {v.x, v.y, v.z, v.w};
}

// The context comes back as a bare void*, so the pointer given to the tween must be of the same T
// as the accessor. A mismatch would still compile.
template <class T>
Vec4 GetColorOf(void* ctx, int) {
    return FromColor(static_cast<T*>(ctx)->color);
}
template <class T>
void SetColorOf(void* ctx, int, const Vec4& v) {
    // Writes alpha as well, so a Color tween beside a Fade on the same part also sets the alpha.
    static_cast<T*>(ctx)->color = ToColor(v);
}

Vec4 GetMaterialColor(void* ctx, int) {
    return FromColor(static_cast<engine::Material*>(ctx)->color);
}
void SetMaterialColor(void* ctx, int, const Vec4& v) {
    static_cast<engine::Material*>(ctx)->color = ToColor(v);
}

Vec4 GetBackground(void* ctx, int) {
    return FromColor(static_cast<engine::Camera*>(ctx)->backgroundColor);
}
void SetBackground(void* ctx, int, const Vec4& v) {
    static_cast<engine::Camera*>(ctx)->backgroundColor = ToColor(v);
}

Vec4 GetGroupAlpha(void* ctx, int) {
    // Single values travel in x with the rest zero, and the setter reads x alone. The fill, field
    // of view and alpha pairs do the same.
    return {static_cast<engine::CanvasGroup*>(ctx)->alpha, 0, 0, 0};
}
void SetGroupAlpha(void* ctx, int, const Vec4& v) {
    static_cast<engine::CanvasGroup*>(ctx)->alpha = v.x;
}

// Alpha alone of a colour, so a fade and a colour tween on other channels do not fight.
template <class T>
Vec4 GetAlphaOf(void* ctx, int) {
    return {static_cast<T*>(ctx)->color.a, 0, 0, 0};
}
template <class T>
void SetAlphaOf(void* ctx, int, const Vec4& v) {
    static_cast<T*>(ctx)->color.a = v.x;
}

Vec4 GetRectSize(void* ctx, int) {
    auto* r = static_cast<engine::RectTransform*>(ctx);
    return {r->sizeDelta.x, r->sizeDelta.y, 0, 0};
}
void SetRectSize(void* ctx, int, const Vec4& v) {
    static_cast<engine::RectTransform*>(ctx)->sizeDelta = {v.x, v.y};
}

Vec4 GetSpriteSize(void* ctx, int) {
    auto* s = static_cast<engine::SpriteRenderer*>(ctx);
    return {s->size.x, s->size.y, 0, 0};
}
void SetSpriteSize(void* ctx, int, const Vec4& v) {
    static_cast<engine::SpriteRenderer*>(ctx)->size = {v.x, v.y};
}

Vec4 GetFill(void* ctx, int) {
    return {static_cast<engine::Image*>(ctx)->fillAmount, 0, 0, 0};
}
void SetFill(void* ctx, int, const Vec4& v) {
    static_cast<engine::Image*>(ctx)->fillAmount = v.x;
}

Vec4 GetFov(void* ctx, int) {
    return {static_cast<engine::Camera*>(ctx)->fieldOfView, 0, 0, 0};
}
void SetFov(void* ctx, int, const Vec4& v) {
    static_cast<engine::Camera*>(ctx)->fieldOfView = v.x;
}

// Stores the tween as the node's last one and appends it to the open sequence.
engine::Tween Add(Tweener* node, engine::Tween t) {
    // An inactive tween leaves here before the node is touched, so it neither replaces the node's
    // last tween nor opens a sequence.
    if (!t.IsActive()) return t;
    // The target lets StopTweens(true) find this tween through KillByTarget.
    t.SetTarget(node);
    node->SetTween(t);
    // GetSequence opens a new sequence if none is active. A 0.5 s Move followed by a 0.3 s Fade
    // makes one 0.8 s sequence; with Sequence(node) between them, the Fade goes into a second one.
    node->GetSequence().Append(t);
    return t;
}

engine::Transform* TransformOf(Tweener* node) {
    // The address points into the game object and becomes the tween's context, so the object must
    // outlive the tween or the tween must be killed first.
    return node && node->gameObject ? &node->gameObject->transform : nullptr;
}

}  // namespace

engine::Tween Tweener_Delay::Delay(Tweener* node, float time) {
    if (!node) return {};
    engine::Tween s = node->GetSequence();
    s.AppendInterval(time);
    // This is the whole open sequence, not a single step: killing the handle ends all its steps.
    // The node's last tween is left as it was.
    return s;
}

engine::Tween Tweener_Delay::Delay(Tweener* node, float min, float max) {
    // The length is drawn once, when the step is added, so a looping sequence does not draw a new
    // one on each pass.
    return Delay(node, Math::Random(min, max));
}

void Tweener_Misc::Finish(Tweener* node, engine::Action callback) {
    // The callback is a step of its own: it runs after the steps added so far, and steps added
    // later wait behind it.
    if (node) node->GetSequence().AppendCallback(std::move(callback));
}

void Tweener_Misc::Complete(Tweener* node, engine::Action callback) {
    // Hooks the sequence itself rather than adding a step, unlike Finish.
    if (node) node->GetSequence().OnStepComplete(std::move(callback));
}

void Tweener_Misc::Loops(Tweener* node) {
    Loops(node, -1, engine::LoopType::Restart);
}
void Tweener_Misc::Loops(Tweener* node, engine::LoopType type) {
    Loops(node, -1, type);
}
void Tweener_Misc::Loops(Tweener* node, int count, engine::LoopType type) {
    // Applies to the open sequence as a whole, so call it before Sequence(node). After that,
    // GetSequence would open an empty sequence and the loop setting would land there.
    if (node) node->GetSequence().SetLoops(count, type);
}

void Tweener_Misc::Name(Tweener* node, std::string_view name) {
    // Names the sequence, not its latest step. StopTween and GetTween search by this id, and the
    // name kButtonAnimation keeps a sequence alive through StopTweens(false).
    if (node) node->GetSequence().SetId(name);
}

engine::Tween Tweener_Move::Move(Tweener* node, float time, float x, float y, float z) {
    if (!node) return {};
    // UI nodes move by anchored position, so z is ignored for them; other nodes move by local
    // position.
    if (auto* r = node->components.rectTransform)
        return Add(node, engine::Tweens::To(r, 0, GetAnchored, SetAnchored, {x, y, 0, 0}, time));
    engine::Transform* t = TransformOf(node);
    if (!t) return {};
    return Add(node, engine::Tweens::To(t, 0, GetLocalPosition, SetLocalPosition, {x, y, z, 0}, time));
}

engine::Tween Tweener_Move::MoveBy(Tweener* node, float time, float x, float y, float z) {
    if (!node) return {};
    // Same choice of part as Move, but the values are an offset: from x = 2, Move to 3 ends at 3
    // and MoveBy 3 ends at 5.
    if (auto* r = node->components.rectTransform)
        return Add(node, engine::Tweens::By(r, 0, GetAnchored, SetAnchored, {x, y, 0, 0}, time));
    engine::Transform* t = TransformOf(node);
    if (!t) return {};
    return Add(node, engine::Tweens::By(t, 0, GetLocalPosition, SetLocalPosition, {x, y, z, 0}, time));
}

engine::Tween Tweener_Move::MoveBy(Tweener* node, float time, float x, float y) {
    return MoveBy(node, time, x, y, 0);
}

engine::Tween Tweener_Move::Jump(Tweener* node, float time, float x, float y, float z, float power,
                                 int jumps) {
    engine::Transform* t = TransformOf(node);
    if (!t) return {};
    // Works on localPosition with no branch for a rectTransform, so the target is in local
    // coordinates for UI nodes too.
    return Add(node,
               engine::Tweens::Jump(t, 0, GetLocalPosition, SetLocalPosition, {x, y, z}, power, jumps, time));
}

engine::Tween Tweener_Rotate::Rotate(Tweener* node, float time, float x, float y, float z) {
    engine::Transform* t = TransformOf(node);
    if (!t) return {};
    return Add(node, engine::Tweens::To(t, 0, GetEuler, SetEuler, {x, y, z, 0}, time));
}

engine::Tween Tweener_Rotate::Rotate(Tweener* node, float time, float angle) {
    engine::Transform* t = TransformOf(node);
    if (!t) return {};
    // x and y are read now, when the step is queued, not when it starts. With x at 0, a queued
    // Rotate to (90, 0, 0) followed by Rotate to angle 45 ends at (0, 0, 45).
    return Rotate(node, time, t->localEulerAngles.x, t->localEulerAngles.y, angle);
}

engine::Tween Tweener_Rotate::RotateBy(Tweener* node, float time, float x, float y, float z) {
    engine::Transform* t = TransformOf(node);
    if (!t) return {};
    return Add(node, engine::Tweens::By(t, 0, GetEuler, SetEuler, {x, y, z, 0}, time));
}

engine::Tween Tweener_Rotate::RotateBy(Tweener* node, float time, float angle) {
    // Zero offsets leave x and y alone, so no current angles need to be read here.
    return RotateBy(node, time, 0, 0, angle);
}

engine::Tween Tweener_Scale::Scale(Tweener* node, float time, float x, float y, float z) {
    engine::Transform* t = TransformOf(node);
    if (!t) return {};
    return Add(node, engine::Tweens::To(t, 0, GetScale, SetScale, {x, y, z, 0}, time));
}

engine::Tween Tweener_Scale::Scale(Tweener* node, float time, float s) {
    return Scale(node, time, s, s, s);
}

engine::Tween Tweener_Scale::ScaleBy(Tweener* node, float time, float x, float y, float z) {
    engine::Transform* t = TransformOf(node);
    if (!t) return {};
    // The amounts are added to the scale, not multiplied: from 1, ScaleBy 0.5 ends at 1.5.
    return Add(node, engine::Tweens::By(t, 0, GetScale, SetScale, {x, y, z, 0}, time));
}

engine::Tween Tweener_Scale::ScaleBy(Tweener* node, float time, float s) {
    return ScaleBy(node, time, s, s, s);
}

engine::Tween Tweener_Color::Fade(Tweener* node, float time, float alpha) {
    if (!node) return {};
    const Base::Components& c = node->components;
    // The alpha goes in x, where the alpha accessors expect it, not in w as for a full colour.
    const Vec4 to{alpha, 0, 0, 0};
    // The first part found is the only one faded, and the order decides which. This part comes
    // first and is handled as a CanvasGroup, so its group alpha changes and not a colour.
    if (c.canvasRenderer)
        return Add(node, engine::Tweens::To(c.canvasRenderer, 0, GetGroupAlpha, SetGroupAlpha, to, time));
    if (c.spriteRenderer)
        return Add(node, engine::Tweens::To(c.spriteRenderer, 0, GetAlphaOf<engine::SpriteRenderer>,
                                            SetAlphaOf<engine::SpriteRenderer>, to, time));
    if (c.imageRenderer)
        return Add(node, engine::Tweens::To(c.imageRenderer, 0, GetAlphaOf<engine::Image>,
                                            SetAlphaOf<engine::Image>, to, time));
    if (c.text)
        return Add(node, engine::Tweens::To(c.text, 0, GetAlphaOf<engine::UIText>, SetAlphaOf<engine::UIText>,
                                            to, time));
    if (c.material)
        return Add(node, engine::Tweens::To(c.material, 0, GetAlphaOf<engine::Material>,
                                            SetAlphaOf<engine::Material>, to, time));
    // With nothing to fade no step is added, so the next step takes this place in the sequence
    // without waiting `time`.
    return {};
}

engine::Tween Tweener_Color::Color(Tweener* node, float time, engine::Color color) {
    if (!node) return {};
    const Base::Components& c = node->components;
    const Vec4 to = FromColor(color);
    // For a camera the colour is its background. The order differs from Fade: material comes
    // before image and text here, so a node with both a material and an image colours the material
    // but fades the image.
    if (c.camera) return Add(node, engine::Tweens::To(c.camera, 0, GetBackground, SetBackground, to, time));
    if (c.spriteRenderer)
        return Add(node, engine::Tweens::To(c.spriteRenderer, 0, GetColorOf<engine::SpriteRenderer>,
                                            SetColorOf<engine::SpriteRenderer>, to, time));
    if (c.material)
        return Add(node, engine::Tweens::To(c.material, 0, GetMaterialColor, SetMaterialColor, to, time));
    if (c.imageRenderer)
        return Add(node, engine::Tweens::To(c.imageRenderer, 0, GetColorOf<engine::Image>,
                                            SetColorOf<engine::Image>, to, time));
    if (c.text)
        return Add(node, engine::Tweens::To(c.text, 0, GetColorOf<engine::UIText>, SetColorOf<engine::UIText>,
                                            to, time));
    return {};
}

engine::Tween Tweener_Color::Color(Tweener* node, float time, float r, float g, float b, float a) {
    return Color(node, time, engine::Color{r, g, b, a});
}

engine::Tween Tweener_Shake::Shake(Tweener* node, float time, float strength, int vibrato, float randomness,
                                   bool fade) {
    if (!node) return {};
    // Equal strength on the three axes; on a rectTransform the z part is lost in SetAnchored, so
    // the shake stays flat.
    const engine::Vec3 s{strength, strength, strength};
    if (auto* r = node->components.rectTransform)
        return Add(node,
                   engine::Tweens::Shake(r, 0, GetAnchored, SetAnchored, time, s, vibrato, randomness, fade));
    engine::Transform* t = TransformOf(node);
    if (!t) return {};
    return Add(node, engine::Tweens::Shake(t, 0, GetLocalPosition, SetLocalPosition, time, s, vibrato,
                                           randomness, fade));
}

engine::Tween Tweener_Size::Size(Tweener* node, float time, float width, float height) {
    if (!node) return {};
    if (auto* r = node->components.rectTransform)
        return Add(node, engine::Tweens::To(r, 0, GetRectSize, SetRectSize, {width, height, 0, 0}, time));
    // Reached only without a rectTransform. This changes the sprite's own size and leaves the
    // transform's scale alone.
    if (auto* s = node->components.spriteRenderer)
        return Add(node, engine::Tweens::To(s, 0, GetSpriteSize, SetSpriteSize, {width, height, 0, 0}, time));
    return {};
}

engine::Tween Tweener_Progress::Progress(Tweener* node, float time, float value) {
    // Only an image has a fill amount, so there is no other part to fall back to.
    if (!node || !node->components.imageRenderer) return {};
    return Add(node, engine::Tweens::To(node->components.imageRenderer, 0, GetFill, SetFill, {value, 0, 0, 0},
                                        time));
}

engine::Tween Tweener_Camera::Field(Tweener* node, float time, float degrees) {
    if (!node || !node->components.camera) return {};
    // Goes through Add like the rest, so a zoom queues behind earlier steps; close the sequence
    // first to run it beside a Move.
    return Add(node,
               engine::Tweens::To(node->components.camera, 0, GetFov, SetFov, {degrees, 0, 0, 0}, time));
}
