/*
 * Builds a banner from scene objects and animates it in and out at the top of the screen. Build()
 * assembles the parts and returns the component; CustomShow() drops the banner in, lets it stay
 * and then calls Hide(), and CustomHide() moves it back up and destroys it. Both stop the running
 * tweens before they queue their own, so a show and a hide do not move the banner at once.
 */
#include "platform/Notification.h"

#include "engine/Components.h"
#include "engine/Resources.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"

namespace {

engine::RectTransform* Rect(engine::GameObject* go, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                            engine::Vec2 pivot, engine::Vec2 position, engine::Vec2 size) {
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

// Not a raycast target, so the banner's pictures do not take touches meant for what lies beneath.
engine::Image* Picture(engine::GameObject* go, engine::Color color, bool rounded) {
    auto* img = go->AddComponent<engine::Image>();
    img->color = color;
    img->rounded = rounded;
    img->raycastTarget = false;
    return img;
}

// Scales the colour channels only; alpha stays, so a translucent banner keeps its translucency.
engine::Color Darker(engine::Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

}  // namespace

Notification* Notification::Build(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                                  const std::string& text, engine::Color color, const std::string& icon) {
    // Anchored to the top edge by its centre: at kHiddenY the banner sits just above the screen.
    engine::GameObject* root = scene.CreateObject(name, parent);
    Rect(root, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, kHiddenY}, {860, 170});
    auto* n = root->AddComponent<Notification>();

    engine::GameObject* shadow = scene.CreateObject("Shadow", root);
    // The same rectangle as the face but 12 units lower, so a dark edge shows along the bottom.
    Rect(shadow, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -12}, {0, 0});
    Picture(shadow, Darker(color, 0.45f), true);
    engine::GameObject* face = scene.CreateObject("Face", root);
    Rect(face, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Picture(face, color, true);
    engine::GameObject* badge = scene.CreateObject("Badge", root);
    Rect(badge, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {95, 0}, {124, 124});
    Picture(badge, Darker(color, 0.7f), true);
    engine::GameObject* iconGo = scene.CreateObject("Icon", badge);
    Rect(iconGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {84, 84});
    // White leaves the icon's own colours untinted.
    Picture(iconGo, {1, 1, 1, 1}, false)->sprite = engine::Resources::LoadTexture("UI/" + icon);

    engine::GameObject* label = scene.CreateObject("Label", root);
    Rect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {60, 0}, {-160, 0});
    auto* ui = label->AddComponent<engine::UIText>();
    ui->text = text;
    ui->fontSize = 64;
    n->label = label->AddComponent<Text>();
    // The Text component gets the same string as the UIText beside it; change both together.
    n->label->parameter = text;
    n->label->autocreate = true;
    return n;
}

bool Notification::CustomShow() {
    // Clears the mark of a hide that was still under way, since its finish step, which normally
    // does so, is about to be dropped.
    hiding_ = false;
    Create(true);
    StopTweens(false);
    // Start from the hidden position each time, even when the banner was already partly on screen.
    Node_Position::SetPosition(this, 0, kHiddenY);
    Move(this, kInTime, 0, kShownY, 0).SetEase(engine::Ease::OutElastic, 0, 0.6f);
    Delay(this, kStay);
    // The stay ends through Hide(), so a banner that times out takes the same way out as one
    // dismissed early.
    Finish(this, [this] { Hide(); });
    Sequence(this);
    OnShow();
    return true;
}

bool Notification::CustomHide() {
    // Also when asked again on the way out: back up from wherever it is now.
    hiding_ = true;
    StopTweens(false);
    // No position is set first, unlike in CustomShow(), so the move begins where the banner
    // stands.
    Move(this, kOutTime, 0, kHiddenY, 0).SetEase(engine::Ease::InElastic, 0, 0.6f);
    // Runs after the move: the banner must not be destroyed while it is still visible, and
    // OnHide() comes last, once hiding_ is cleared.
    Finish(this, [this] {
        hiding_ = false;
        Destroy(true);
        OnHide();
    });
    Sequence(this);
    return true;
}
