#pragma once
// Helpers that build the game's UI trees in design units (1080x1920, origin bottom-left of the
// canvas, positions are anchored positions from the parent's centre unless an anchor is given).
// Every element that a screen animates is a framework node (Node, Button, Text) with a
// CanvasGroup, so a fade reaches its whole subtree. Nodes start not live (hidden) unless the
// caller sets `autocreate`; screens Create(true) them in their appearance.
//
// Look: rounded colourful buttons with an icon and a bold label, soft shadows (a darker copy
// offset below), big readable numbers in DejaVu Sans Bold. Icons are textures "UI/<name>".
#include <string>

#include "engine/Components.h"
#include "engine/Function.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "framework/Button.h"

class Node;
class Button;
class Text;

namespace UiKit {

// The palette every screen shares.
namespace Colors {
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kInk{0.13f, 0.12f, 0.22f, 1};         // dark text on light buttons
constexpr engine::Color kPanel{0.16f, 0.14f, 0.30f, 0.92f};   // dialog panels
constexpr engine::Color kGreen{0.20f, 0.80f, 0.42f, 1};       // play, resume, revive
constexpr engine::Color kOrange{1.00f, 0.58f, 0.16f, 1};      // offers (video, unlock)
constexpr engine::Color kBlue{0.22f, 0.56f, 0.98f, 1};        // store, secondary actions
constexpr engine::Color kPink{0.95f, 0.30f, 0.55f, 1};        // wheel, rate
constexpr engine::Color kPurple{0.55f, 0.36f, 0.95f, 1};      // more, settings
constexpr engine::Color kGrey{0.55f, 0.56f, 0.66f, 1};        // close, decline
constexpr engine::Color kGold{1.00f, 185.0f / 255.0f, 0, 1};  // best score
constexpr engine::Color kRed{1, 0, 0, 1};                     // badges
constexpr engine::Color kFacebook{0.23f, 0.35f, 0.60f, 1};
constexpr engine::Color kTwitter{0.11f, 0.63f, 0.95f, 1};
constexpr engine::Color kInstagram{0.84f, 0.16f, 0.46f, 1};
}  // namespace Colors

// Darker copy of a colour for shadows and pressed faces.
engine::Color Darker(engine::Color c, float factor = 0.62f);

// A root canvas (hit testing only reaches UI under a canvas). Higher sortingOrder draws on top.
engine::GameObject* MakeCanvas(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                               int sortingOrder = 0);

// A bare rectangle (RectTransform + CanvasGroup) centred in its parent at `position`.
engine::GameObject* MakeRect(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                             engine::Vec2 position, engine::Vec2 size);
// Adds a bare RectTransform (no CanvasGroup) anchored at a point of its parent.
engine::RectTransform* AddRect(engine::GameObject* go, engine::Vec2 anchor, engine::Vec2 position,
                               engine::Vec2 size);
// Stretches a rectangle over its whole parent.
void Stretch(engine::GameObject* go);
// Anchors a rectangle at a point of its parent (0..1 each; (0.5, 1) is the top centre).
void Anchor(engine::GameObject* go, engine::Vec2 anchor);
template <class T>
T* Anchored(T* part, engine::Vec2 anchor) {
    if (part) Anchor(part->gameObject, anchor);
    return part;
}
constexpr engine::Vec2 kTop{0.5f, 1}, kBottom{0.5f, 0}, kCenter{0.5f, 0.5f}, kTopLeft{0, 1}, kTopRight{1, 1};

// Fades the environment's dim shade (making it live first); named so the environment's own
// fades and ours replace each other.
void FadeShade(Node* shade, float time, float alpha);
// The white-out over a flow change: the shade turns white and fades in over 0.2 s, then `next`
// runs (at once when there is no shade). WhiteAway fades it out over 0.2 s and hides it.
void WhiteOut(Node* shade, engine::Action next);
void WhiteAway(Node* shade);
// The colour and the length of a full-screen flash: white and as given, or under reduced flashing
// a dark dim that takes at least 0.35 s each way.
engine::Color FlashColor();
float FlashTime(float time);

// An image; `texture` is a resource path ("UI/gem") or empty for a plain (rounded) rectangle.
engine::Image* MakeImage(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                         engine::Vec2 position, engine::Vec2 size, engine::Color color,
                         const std::string& texture = "", bool rounded = false);

// A node with a rounded panel image and, when `shadow`, a darker copy 14 units below it.
Node* MakePanel(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                engine::Vec2 position, engine::Vec2 size, engine::Color color, bool rounded = true,
                bool shadow = true);

// A plain node (RectTransform + CanvasGroup) for grouping and animating children.
Node* MakeNode(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
               engine::Vec2 position, engine::Vec2 size);

// A full-screen root rectangle for a screen or popup, holding the behaviour `T`.
template <class T>
T* MakeFullScreen(engine::Scene& scene, engine::GameObject* parent, const std::string& name);
// Its "background": a dim over the whole screen that also takes the presses meant for whatever
// lies below, so nothing behind a screen or popup reacts while it is up.
Node* MakeBackdrop(engine::Scene& scene, engine::GameObject* root, engine::Color dim);

struct ButtonStyle {
    engine::Color face = Colors::kGreen;
    engine::Color labelColor = Colors::kWhite;
    int fontSize = 64;
    bool shadow = true;
    float iconSize = 0;  // 0: 0.6 of the button's height
};

// A framework Button with a rounded face, its shadow, an optional icon ("UI/<name>", empty for
// none) and an optional label. With both, the icon sits left of the label; alone, centred.
// Press scales to 0.92 and back. The label's Text node (if any) is the child named "label".
Button* MakeButton(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                   engine::Vec2 position, engine::Vec2 size, const std::string& label,
                   const std::string& icon, const ButtonStyle& style = {});

// The same with a Button subclass of the caller's (a switch, a social button).
engine::GameObject* MakeButtonLook(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                                   engine::Vec2 position, engine::Vec2 size, const std::string& label,
                                   const std::string& icon, const ButtonStyle& style);
void DressButton(Button* button);
template <class B>
B* MakeButtonAs(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                engine::Vec2 position, engine::Vec2 size, const std::string& label, const std::string& icon,
                const ButtonStyle& style = {}) {
    auto* button = MakeButtonLook(scene, parent, name, position, size, label, icon, style)->AddComponent<B>();
    DressButton(button);
    return button;
}

// The heading of a full-screen page: its title at the top and a round close button in a top
// corner (the right one unless `closeLeft`), both anchored to the top so they stay clear of the
// rows at any window shape. `onClose` runs when the close button is clicked.
struct TitleBar {
    Text* title = nullptr;
    Button* close = nullptr;
};
constexpr float kTitleY = -170;  // centre of a page title, from the top
TitleBar MakeTitleBar(engine::Scene& scene, engine::GameObject* root, const std::string& title,
                      engine::Action onClose, bool closeLeft = false, int fontSize = 110);
// Their entrance (slide down into place) and exit (slide up).
void EnterTitleBar(const TitleBar& bar, bool closeLeft = false);
void ExitTitleBar(const TitleBar& bar);

// The key focus of a page: remembered when it opens, handed back to that button once the page has
// gone (unless the player has moved the focus elsewhere meanwhile).
struct ReturnFocus {
    engine::GameObject* to = nullptr;
    void Remember();
    void Restore();
};

// The label Text of a button made by MakeButton, or null.
Text* ButtonLabel(Button* button);

constexpr int kDisplayFontSize = 90;  // texts this big or bigger use the rounded display face

// A framework Text node with a UI text part; `templateText` may hold "^1" placeholders.
Text* MakeText(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
               engine::Vec2 position, engine::Vec2 size, const std::string& templateText, int fontSize,
               engine::Color color = Colors::kWhite, engine::TextAlign align = engine::TextAlign::CENTER);

// A count-down ring: a node whose own Image is radially filled (from twelve o'clock, clockwise),
// drawn over a dim track and with a hole of `holeColor` in the middle. Tween its fill with
// Progress(node, ...) and its alpha with Fade(node, ...).
Node* MakeRing(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
               engine::Vec2 position, float diameter, engine::Color color, engine::Color holeColor,
               float thickness = 36);

// The shared animations of the screens (OutElastic / InElastic with amplitude 0, period 0.6).
constexpr float kElasticPeriod = 0.6f;
// Create(true), alpha 0 at `start`, interactions on for buttons; after `delay` move by `offset`
// and fade to 1, 0.6 s each, side by side.
void Entrance(Node* node, engine::Vec2 start, float delay, engine::Vec2 offset);
// Interactions off for buttons, StopTweens(false); after `delay` move by `offset` and fade to 0,
// 0.2 s each, side by side.
void Exit(Node* node, float delay, engine::Vec2 offset);
// The refusal shake: (10, 0), (-20, 0), (20, 0), (-10, 0), 0.1 s each, InSine; then `then`.
void Refuse(Node* node, engine::Action then = nullptr);
// Interactions of a button node, when it is one.
void SetInteractions(Node* node, bool on);

// An icon and a text side by side, centred together on their parent, whatever the text's width;
// `back` (a pill behind them, may be null) grows to hold both with `pad` on each side.
void FitIconRow(engine::GameObject* icon, engine::GameObject* text, engine::GameObject* back, float gap = 18,
                float pad = 36);

// Makes a node come up live at its start (for elements that are always on with their parent).
void SetLive(Node* node);

template <class T>
T* MakeFullScreen(engine::Scene& scene, engine::GameObject* parent, const std::string& name) {
    engine::GameObject* root = MakeRect(scene, parent, name, {0, 0}, engine::DesignResolution());
    Stretch(root);
    return root->AddComponent<T>();
}

}  // namespace UiKit
