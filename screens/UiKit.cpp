/*
 * Builds the pieces that screens are made of (rects, texts, images, panels, buttons, rings, title
 * bars) and plays their entrances, exits and full-screen fades. The makers create an object under
 * the given parent, give it a rectangle and its graphics, and return the component the caller
 * works with next. Buttons come in two steps: MakeButtonLook adds the children and the click
 * sound, and DressButton connects that sound and the press scaling to a Button. The movers queue
 * tween steps on a node and close them with Sequence, and with Spawn where two chains run side by
 * side. The one state shared between calls is the click clip that the buttons' audio sources hold.
 */
#include "screens/UiKit.h"

#include <algorithm>
#include <memory>

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "framework/Accessibility.h"
#include "framework/Button.h"
#include "framework/Node.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"

namespace UiKit {

using engine::GameObject;
using engine::Vec2;

namespace {
constexpr float kShadowOffset = 14;

// Leaves the anchors as the component sets them. The overload that also takes an anchor is for
// pieces pinned elsewhere.
engine::RectTransform* AddRect(GameObject* go, Vec2 position, Vec2 size) {
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}
}  // namespace

// Scales the three colour channels and keeps alpha, so a see-through colour stays as see-through:
// 0.8 red at factor 0.55 becomes 0.44. Nothing is clamped, so a factor above 1 can push a channel
// past 1.
engine::Color Darker(engine::Color c, float factor) {
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

GameObject* MakeCanvas(engine::Scene& scene, GameObject* parent, const std::string& name, int sortingOrder) {
    GameObject* go = scene.CreateObject(name, parent);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    return go;
}

GameObject* MakeRect(engine::Scene& scene, GameObject* parent, const std::string& name, Vec2 position,
                     Vec2 size) {
    GameObject* go = scene.CreateObject(name, parent);
    AddRect(go, position, size);
    go->AddComponent<engine::CanvasGroup>();
    return go;
}

engine::RectTransform* AddRect(GameObject* go, Vec2 anchor, Vec2 position, Vec2 size) {
    auto* rt = go->AddComponent<engine::RectTransform>();
    // Both anchors share one point, so sizeDelta is the real size and not a margin against the
    // parent.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

// Anchors on opposite corners with a zero sizeDelta make the rectangle follow its parent's size.
// Whatever position and size it was made with are overwritten.
void Stretch(GameObject* go) {
    if (!go) return;
    if (auto* rt = go->GetComponent<engine::RectTransform>()) {
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->anchoredPosition = {0, 0};
        rt->sizeDelta = {0, 0};
    }
}

// Moves only the anchors. The anchoredPosition keeps its numbers but is now counted from the new
// anchor, so the object shifts on screen unless its position was chosen for that anchor.
void Anchor(GameObject* go, Vec2 anchor) {
    if (!go) return;
    if (auto* rt = go->GetComponent<engine::RectTransform>()) {
        rt->anchorMin = anchor;
        rt->anchorMax = anchor;
    }
}

void FadeShade(Node* shade, float time, float alpha) {
    if (!shade) return;
    shade->Create(true);
    // Stops just the fade this function started earlier, found by name, so a new call replaces it
    // and other tweens on the shade go on. The string must match the one given to Name below.
    shade->StopTween("environment.shade");
    Fade(shade, time, alpha);
    Name(shade, "environment.shade");
    Sequence(shade);
}

// Covers the screen and then runs `next`, which is where the caller can swap what lies beneath.
// Without a shade there is nothing to wait for, so `next` runs at once and the caller's flow still
// continues.
void WhiteOut(Node* shade, engine::Action next) {
    if (!shade) {
        if (next) next();
        return;
    }
    shade->Create(true);
    shade->StopTweens(false);
    engine::Color white = FlashColor();
    // Takes over the shade's present opacity, so only the hue changes at this moment. A shade at
    // 0.4 turns white at 0.4 and then fades up to 1, with no jump.
    white.a = Node_Color::GetFade(shade);
    Node_Color::SetColor(shade, white);
    Fade(shade, FlashTime(0.2f), 1);
    ::Finish(shade, std::move(next));
    Sequence(shade);
}

engine::Color FlashColor() {
    // Reduced flashing: the screen dims to the night sky instead of flaring white.
    return Accessibility::ReducedFlashing() ? engine::Color{0.06f, 0.05f, 0.12f, 1} : engine::Color::White();
}

// With reduced flashing, 0.2 becomes 0.35 while 0.5 stays 0.5. Otherwise the time passes through
// unchanged.
float FlashTime(float time) {
    // In and out at least 0.35 s each: never more than about one flash a second.
    return Accessibility::ReducedFlashing() ? std::max(time, 0.35f) : time;
}

// The second half of WhiteOut: fades the shade from its present opacity to nothing, then destroys
// the node so that it no longer covers the screen. The closure keeps the bare pointer, so the
// shade must outlive the fade.
void WhiteAway(Node* shade) {
    if (!shade) return;
    shade->StopTweens(false);
    Fade(shade, FlashTime(0.2f), 0);
    ::Finish(shade, [shade] { shade->Destroy(true); });
    Sequence(shade);
}

engine::Image* MakeImage(engine::Scene& scene, GameObject* parent, const std::string& name, Vec2 position,
                         Vec2 size, engine::Color color, const std::string& texture, bool rounded) {
    GameObject* go = scene.CreateObject(name, parent);
    AddRect(go, position, size);
    auto* image = go->AddComponent<engine::Image>();
    image->color = color;
    image->rounded = rounded;
    // Images made here are decoration and let the pointer through. A piece that has to catch taps
    // sets this to true on its own image, as MakeBackdrop does.
    image->raycastTarget = false;
    if (!texture.empty()) image->sprite = engine::Resources::LoadTexture(texture);
    return image;
}

Node* MakeNode(engine::Scene& scene, GameObject* parent, const std::string& name, Vec2 position, Vec2 size) {
    GameObject* go = MakeRect(scene, parent, name, position, size);
    return go->AddComponent<Node>();
}

Node* MakeBackdrop(engine::Scene& scene, GameObject* root, engine::Color dim) {
    Node* bg = MakeNode(scene, root, "background", {0, 0}, engine::DesignResolution());
    // Replaces the design-resolution size given above, so the backdrop fills a root of another
    // shape too.
    Stretch(bg->gameObject);
    auto* image = bg->gameObject->AddComponent<engine::Image>();
    image->color = dim;
    // Catches taps that miss the screen's own controls, so they don't reach what lies behind.
    image->raycastTarget = true;
    return bg;
}

Node* MakePanel(engine::Scene& scene, GameObject* parent, const std::string& name, Vec2 position, Vec2 size,
                engine::Color color, bool rounded, bool shadow) {
    Node* node = MakeNode(scene, parent, name, position, size);
    GameObject* go = node->gameObject;
    if (shadow) {
        // Made before the face so that the face draws over it. Its opacity follows the panel's: a
        // panel at alpha 0.5 gets a shadow at 0.14.
        auto* sh = MakeImage(scene, go, "shadow", {0, -kShadowOffset}, size, {0, 0, 0, 0.28f * color.a}, "",
                             rounded);
        (void)sh;
    }
    MakeImage(scene, go, "face", {0, 0}, size, color, "", rounded);
    return node;
}

GameObject* MakeButtonLook(engine::Scene& scene, GameObject* parent, const std::string& name, Vec2 position,
                           Vec2 size, const std::string& label, const std::string& icon,
                           const ButtonStyle& style) {
    GameObject* go = scene.CreateObject(name, parent);
    AddRect(go, position, size);
    go->AddComponent<engine::CanvasGroup>();
    // Children draw over their parent, so the shadow and the face are both children, in order;
    // the button's own rectangle is what the pointer hits.
    if (style.shadow)
        MakeImage(scene, go, "shadow", {0, -kShadowOffset}, size, Darker(style.face, 0.55f), "", true);
    MakeImage(scene, go, "face", {0, 0}, size, style.face, "", true);
    go->AddComponent<engine::Selectable>();
    // A lighter band on the upper half gives the face some depth.
    MakeImage(scene, go, "gloss", {0, size.y * 0.18f}, {size.x - size.y * 0.3f, size.y * 0.34f},
              {1, 1, 1, 0.16f}, "", true);

    // A style without an icon size gets 60% of the button's height, so 72 on a button 120 high.
    const float iconSize = style.iconSize > 0 ? style.iconSize : size.y * 0.6f;
    const bool hasIcon = !icon.empty();
    const bool hasLabel = !label.empty();
    // Icon and label are centred as one group; the label's width is estimated from DejaVu Sans
    // Bold's average advance, which is close enough for the short captions of buttons.
    const float gap = iconSize * 0.25f;
    const float textWidth = hasLabel ? 0.74f * style.fontSize * static_cast<float>(label.size()) : 0;
    // The left edge of the centred group. With a 60 icon, a 15 gap and a 148 label the group is
    // 223 wide and starts at -111.5; the icon centres at -81.5 and the label runs from -36.5 to
    // 111.5.
    float left = -(((hasIcon ? iconSize : 0) + (hasIcon && hasLabel ? gap : 0) + textWidth) * 0.5f);
    // Keeps a group that is too wide at least a fifth of the height inside the left edge, so the
    // icon stays on the button and the excess runs out on the right. On a 300 by 100 button the
    // limit is -130. A label without an icon doesn't use `left`.
    left = std::max(left, -size.x * 0.5f + size.y * 0.2f);
    if (hasIcon) {
        const float x = hasLabel ? left + iconSize * 0.5f : 0;
        MakeImage(scene, go, "icon", {x, 0}, {iconSize, iconSize}, style.labelColor, "UI/" + icon);
    }
    if (hasLabel) {
        const float start = hasIcon ? left + iconSize + gap : -textWidth * 0.5f;
        // The box is centred on the estimated width and gets 40 units to spare, so a caption
        // somewhat wider than the estimate still has room.
        const float width = std::max(textWidth, 10.0f);
        Text* text = MakeText(scene, go, "label", {start + width * 0.5f, 0}, {width + 40, size.y}, label,
                              style.fontSize, style.labelColor);
        text->autocreate = true;
    }

    // One short click shared by every button; the sound switch decides whether it plays.
    // Held by the sources only, so it goes with the scene and never outlives the audio device.
    static std::weak_ptr<engine::AudioClip> shared;
    std::shared_ptr<engine::AudioClip> click = shared.lock();
    // `click` must hold the new clip as well: the weak pointer alone would let it be freed before
    // the source below takes it.
    if (!click) shared = click = engine::AudioClip::Tone(1320, 0.04f, 0.25f, "ui.click");
    auto* sound = go->AddComponent<engine::AudioSource>();
    sound->clip = click;
    return go;
}

// Expects a button whose object already has the AudioSource from MakeButtonLook, so the look must
// be built first.
void DressButton(Button* button) {
    button->buttonAudio.onPointerClick = button->gameObject->GetComponent<engine::AudioSource>();
    button->buttonScale.onPointerDown = {0.92, 0.08};
    button->buttonScale.onPointerUp = {1.0, 0.1};
    // A press that slides off the button gets the same return to full size as a release.
    button->buttonScale.onPointerExit = {1.0, 0.1};
}

Button* MakeButton(engine::Scene& scene, GameObject* parent, const std::string& name, Vec2 position,
                   Vec2 size, const std::string& label, const std::string& icon, const ButtonStyle& style) {
    return MakeButtonAs<Button>(scene, parent, name, position, size, label, icon, style);
}

namespace {
constexpr float kCloseX = 110, kCloseSize = 120;
// The offset is counted from the corner the button is anchored to, hence inward: 110 from the left
// edge or -110 from the right. MakeTitleBar and EnterTitleBar must be given the same `closeLeft`,
// or the entrance puts the button in the wrong place.
Vec2 ClosePlace(bool closeLeft) {
    return {closeLeft ? kCloseX : -kCloseX, kTitleY};
}
}  // namespace

TitleBar MakeTitleBar(engine::Scene& scene, GameObject* root, const std::string& title,
                      engine::Action onClose, bool closeLeft, int fontSize) {
    TitleBar bar;
    bar.title = Anchored(
        MakeText(scene, root, "title", {0, kTitleY}, {800, 160}, title, fontSize, Colors::kWhite), kTop);
    // A page title reads in the display face at any size.
    if (auto* ui = bar.title->gameObject->GetComponent<engine::UIText>()) ui->display = true;
    ButtonStyle style;
    style.face = Colors::kGrey;
    style.iconSize = 70;
    bar.close = Anchored(
        MakeButton(scene, root, "close", ClosePlace(closeLeft), {kCloseSize, kCloseSize}, "", "close", style),
        closeLeft ? kTopLeft : kTopRight);
    // An empty `onClose` adds no handler, which leaves the caller free to push its own onto the
    // returned button.
    if (onClose) bar.close->pointerClick.push_back(std::move(onClose));
    return bar;
}

void EnterTitleBar(const TitleBar& bar, bool closeLeft) {
    // Starts 100 above the resting place and moves down by 100, so it ends where MakeTitleBar put
    // it. The two offsets have to cancel out.
    Entrance(bar.title, {0, kTitleY + 100}, 0, {0, -100});
    const Vec2 c = ClosePlace(closeLeft);
    Entrance(bar.close, {c.x, c.y + 100}, 0, {0, -100});
}

// Needs no `closeLeft`, since Exit moves each piece relative to where it stands.
void ExitTitleBar(const TitleBar& bar) {
    Exit(bar.title, 0, {0, 100});
    Exit(bar.close, 0, {0, 100});
}

void ReturnFocus::Remember() {
    to = engine::Input::Focused();
}

void ReturnFocus::Restore() {
    GameObject* now = engine::Input::Focused();
    // Focus that has already moved to an active object is left alone; only lost focus, or focus on
    // something hidden, is brought back. The memory is then cleared, so a second Restore does
    // nothing until Remember is called again.
    if (to && (!now || !now->activeInHierarchy())) engine::Input::SetFocus(to);
    to = nullptr;
}

// Finds the caption by the child name MakeButtonLook uses. A button made with an icon and no label
// has no such child and gives null, so callers must check.
Text* ButtonLabel(Button* button) {
    if (!button || !button->gameObject) return nullptr;
    GameObject* label = button->gameObject->FindChild("label");
    return label ? label->GetComponent<Text>() : nullptr;
}

Text* MakeText(engine::Scene& scene, GameObject* parent, const std::string& name, Vec2 position, Vec2 size,
               const std::string& templateText, int fontSize, engine::Color color, engine::TextAlign align) {
    GameObject* go = scene.CreateObject(name, parent);
    AddRect(go, position, size);
    go->AddComponent<engine::CanvasGroup>();
    auto* ui = go->AddComponent<engine::UIText>();
    ui->text = templateText;
    ui->fontSize = fontSize;
    ui->color = color;
    ui->alignment = align;
    ui->bold = true;
    // Titles and big numbers in the rounded display face; labels and small print stay plain.
    ui->display = fontSize >= kDisplayFontSize;
    auto* text = go->AddComponent<Text>();
    text->parameter = templateText;
    return text;
}

// Returns the node that carries the fill, whose fillAmount runs from 0 to 1 and starts full. The
// track belongs to `parent`, so moving or fading the returned node doesn't take the track along.
Node* MakeRing(engine::Scene& scene, GameObject* parent, const std::string& name, Vec2 position,
               float diameter, engine::Color color, engine::Color holeColor, float thickness) {
    // The dim track sits under the ring as a sibling, so the ring's own image can be the fill;
    // a hole of the panel's colour in the middle turns the filled square into a ring.
    engine::Image* track = MakeImage(scene, parent, name + ".track", position, {diameter, diameter},
                                     {color.r, color.g, color.b, 0.22f}, "", true);
    track->roundness = 0.5f;
    // A diameter of 100 with thickness 12 leaves a hole of 76. A thickness of half the diameter or
    // more gives no hole, and the ring becomes a full disc.
    const float hole = std::max(0.0f, diameter - 2 * thickness);
    MakeImage(scene, track->gameObject, "hole", {0, 0}, {hole, hole}, holeColor, "", true)->roundness = 0.5f;
    GameObject* go = scene.CreateObject(name, parent);
    AddRect(go, position, {diameter, diameter});
    go->AddComponent<engine::CanvasGroup>();
    auto* fill = go->AddComponent<engine::Image>();
    fill->color = color;
    fill->rounded = true;
    fill->roundness = 0.5f;
    fill->filled = true;
    fill->fillMethod = engine::FillMethod::RADIAL360;
    fill->fillAmount = 1;
    fill->raycastTarget = false;
    // The fill is created after the track and covers the track's hole, so it needs one of its own.
    MakeImage(scene, go, "hole", {0, 0}, {hole, hole}, holeColor, "", true)->roundness = 0.5f;
    return go->AddComponent<Node>();
}

// Centres an icon and its text as one row around x = 0, using the measured text width, so call it
// again after the text changes. With a 40 icon, a gap of 10 and text 150 wide the row is 200: the
// icon centres at -80 and the text at 25. Heights and y positions stay as they are, and `back` may
// be null.
void FitIconRow(GameObject* icon, GameObject* text, GameObject* back, float gap, float pad) {
    auto* iconRect = icon ? icon->GetComponent<engine::RectTransform>() : nullptr;
    auto* textRect = text ? text->GetComponent<engine::RectTransform>() : nullptr;
    auto* label = text ? text->GetComponent<engine::UIText>() : nullptr;
    if (!iconRect || !textRect || !label) return;
    const float textWidth =
        engine::Renderer::MeasureText(label->text, label->fontSize, label->bold, label->display).x;
    const float iconWidth = iconRect->sizeDelta.x;
    const float row = iconWidth + gap + textWidth;
    iconRect->anchoredPosition.x = -row * 0.5f + iconWidth * 0.5f;
    textRect->anchoredPosition.x = -row * 0.5f + iconWidth + gap + textWidth * 0.5f;
    textRect->sizeDelta.x = std::max(textRect->sizeDelta.x, textWidth);
    // The back only grows. With a pad of 20 that row needs 240, and a shorter text later leaves it
    // at 240.
    if (auto* backRect = back ? back->GetComponent<engine::RectTransform>() : nullptr)
        backRect->sizeDelta.x = std::max(backRect->sizeDelta.x, row + 2 * pad);
}

// Plain nodes and null fail the cast and are skipped, so Entrance and Exit can call this for
// whatever they move.
void SetInteractions(Node* node, bool on) {
    if (auto* button = dynamic_cast<Button*>(node)) button->SetInteractions(on);
}

// `start` is where the node appears, not where it rests: it ends at `start` plus `offset`. Because
// the position is set outright, a node moved away by an earlier Exit comes back to the right
// place.
void Entrance(Node* node, Vec2 start, float delay, Vec2 offset) {
    if (!node) return;
    // Stop first: creating may start the node's own loops (the best-score pulse), which stay.
    node->StopTweens(false);
    node->Create(true);
    // Hidden and put in place before the delay is queued, so nothing shows at the old position
    // while it waits.
    Node_Color::SetFade(node, 0);
    Node_Position::SetPosition(node, start.x, start.y);
    SetInteractions(node, true);
    Delay(node, delay);
    MoveBy(node, 0.6f, offset.x, offset.y).SetEase(engine::Ease::OutElastic, 0, kElasticPeriod);
    Sequence(node);
    // The move and the fade are separate chains, so each needs its own delay; without this one the
    // node would fade in before it starts to move.
    Delay(node, delay);
    Fade(node, 0.6f, 1).SetEase(engine::Ease::OutElastic, 0, kElasticPeriod);
    Sequence(node);
    Spawn(node);
}

// A node that isn't created is skipped. Taps are switched off before the delay, so a button can't
// be pressed on its way out. The node ends transparent and displaced by `offset`.
void Exit(Node* node, float delay, Vec2 offset) {
    if (!node || !node->IsCreated()) return;
    SetInteractions(node, false);
    node->StopTweens(false);
    Delay(node, delay);
    MoveBy(node, 0.2f, offset.x, offset.y).SetEase(engine::Ease::InElastic, 0, kElasticPeriod);
    Sequence(node);
    Delay(node, delay);
    Fade(node, 0.2f, 0).SetEase(engine::Ease::InElastic, 0, kElasticPeriod);
    Sequence(node);
    Spawn(node);
}

// Shakes the node sideways to turn down a tap, then runs `then`. The steps 10, -20, 20 and -10 add
// up to zero, so the node passes 10, -10 and 10 and is back at its start after 0.4 s; a changed
// step must keep that sum. Without a node `then` runs at once.
void Refuse(Node* node, engine::Action then) {
    if (!node) {
        if (then) then();
        return;
    }
    MoveBy(node, 0.1f, 10, 0).SetEase(engine::Ease::InSine);
    MoveBy(node, 0.1f, -20, 0).SetEase(engine::Ease::InSine);
    MoveBy(node, 0.1f, 20, 0).SetEase(engine::Ease::InSine);
    MoveBy(node, 0.1f, -10, 0).SetEase(engine::Ease::InSine);
    if (then) Finish(node, std::move(then));
    Sequence(node);
}

void SetLive(Node* node) {
    if (node) node->autocreate = true;
}

}  // namespace UiKit
