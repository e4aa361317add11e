#pragma once
// The parts a scene object can carry besides behaviours: render, UI and physics components.
// They are plain data that the renderer, the UI pass and the physics step read each frame.
#include <array>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Types.h"

namespace engine {

struct Texture;  // GPU texture (or its headless stand-in), owned by Resources
struct Mesh;     // built-in meshes, owned by the renderer
struct RenderTexture;

// SMALL_SPHERE: 12x8 segments for pickups, which cover few pixels; the full sphere (28x16) is for
// the ball, seen close up. HALO: a glow the size of the unit sphere, drawn as one camera-facing
// disc that looks like an additive sphere seen through both its faces (always drawn additive).
enum class MeshKind : int32_t { CUBE, SPHERE, QUAD, CYLINDER, DISC, SMALL_SPHERE, HALO };

struct Material {
    Color color = Color::White();  // "_Color"
    Texture* mainTexture = nullptr;
    Vec2 textureScale{1, 1};
    bool transparent = false;
    bool additive = false;
};

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::CUBE;
    Material material;
    int sortingOrder = 0;
    bool visible = false;  // last frame's visibility, for became-visible/invisible
};

class SpriteRenderer : public Component {
public:
    Texture* sprite = nullptr;
    Color color = Color::White();
    Vec2 size{1, 1};  // world units
    bool flipX = false, flipY = false;
    int sortingOrder = 0;
};

// 3D text drawn in the world facing the camera.
class TextMesh : public Component {
public:
    std::string text;
    Color color = Color::White();
    float characterSize = 0.25f;
    int fontSize = 48;
    bool display = true;  // the rounded display face (bold DejaVu without it)
};

class TrailRenderer : public Component {
public:
    float time = 0.25f;  // seconds a point lives
    float startWidth = 0.3f, endWidth = 0.0f;
    Color color{1, 1, 1, 0.6f};
    bool emitting = true;
    static constexpr int kMaxPoints = 48;
    std::array<Vec3, kMaxPoints> points{};
    std::array<float, kMaxPoints> stamps{};
    int head = 0, count = 0;
    void Clear() {
        head = 0;
        count = 0;
    }
};

enum class GradientMode : int32_t { VERTICAL, RADIAL };

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f, farClip = 200;
    bool orthographic = false;
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};
    RenderTexture* targetTexture = nullptr;
    int depth = 0;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
};

// Draws a two-colour gradient behind everything the camera renders.
class GradientBackground : public Component {
public:
    GradientMode mode = GradientMode::VERTICAL;
    Color top{0.3f, 0.2f, 0.5f, 1}, bottom{0.1f, 0.05f, 0.2f, 1};
};

// The design resolution: the root canvas's size in UI units, kept whole by the letter-box on any
// window. The game sets it from its settings before it builds its scene (1080x1920 until then).
Vec2 DesignResolution();
// Ignored, with a log line, unless both sides are finite and within 1..16384.
void SetDesignResolution(Vec2 size);

// UI layout in design-resolution units.
class RectTransform final : public Component {
public:
    static constexpr Kind kKind = Kind::RECT_TRANSFORM;
    RectTransform() : Component(kKind) {}
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    // The rectangle in canvas units (origin bottom-left), computed from the parents.
    struct Rect {
        float x, y, w, h;
        bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    };
    Rect WorldRect() const;
};

class Canvas final : public Component {
public:
    static constexpr Kind kKind = Kind::CANVAS;
    Canvas() : Component(kKind) {}
    Vec2 referenceResolution = DesignResolution();
    int sortingOrder = 0;
};

// Clips the drawing and the hit testing of its subtree to its own rectangle (scrolling lists).
// The clip is the rectangle's axis-aligned bounds; nested masks intersect.
class RectMask final : public Component {
public:
    static constexpr Kind kKind = Kind::RECT_MASK;
    RectMask() : Component(kKind) {}
};

// Group alpha (and hit-test switch) for a whole UI subtree.
class CanvasGroup final : public Component {
public:
    static constexpr Kind kKind = Kind::CANVAS_GROUP;
    CanvasGroup() : Component(kKind) {}
    float alpha = 1;
    bool blocksRaycasts = true;
};

enum class FillMethod : int32_t { HORIZONTAL, VERTICAL, RADIAL360 };

class Image final : public Component {
public:
    static constexpr Kind kKind = Kind::IMAGE;
    Image() : Component(kKind) {}
    Texture* sprite = nullptr;  // none draws a plain rectangle
    Color color = Color::White();
    bool filled = false;
    FillMethod fillMethod = FillMethod::HORIZONTAL;
    float fillAmount = 1;
    bool raycastTarget = true;
    bool rounded = false;     // draw with rounded corners (buttons, panels)
    float roundness = 0.25f;  // corner radius as a share of the shorter side; 0.5 draws a disc
};

enum class TextAlign : int32_t { LEFT, CENTER, RIGHT };

class UIText : public Component {
public:
    std::string text;
    int fontSize = 48;  // design units
    Color color = Color::White();
    TextAlign alignment = TextAlign::CENTER;
    bool bold = true;
    bool display = false;  // the rounded display face, for titles and numbers
};

// The interactable switch of a UI button part (what hit testing and "make interactable" use).
class Selectable final : public Component {
public:
    static constexpr Kind kKind = Kind::SELECTABLE;
    Selectable() : Component(kKind) {}
    bool interactable = true;
    bool focusable = true;  // keys and pads can move the focus here (not a full-screen surface)
};

class RigidBody : public Component {
public:
    Vec3 velocity{0, 0, 0};
    Vec3 angularVelocity{0, 0, 0};  // degrees per second
    bool useGravity = true;
    bool isKinematic = false;
    float mass = 1;
    void AddForce(Vec3 f) {
        if (!isKinematic) velocity += f / (mass > 0 ? mass : 1);
    }
    void AddTorque(Vec3 t) {
        if (!isKinematic) angularVelocity += t;
    }
    void AddExplosionForce(float force, Vec3 center, float radius);
};

enum class BodyType2D : int32_t { DYNAMIC, KINEMATIC, STATIC };

// The 2D body exists for the accessors; no 2D physics runs in this game.
class RigidBody2D : public Component {
public:
    Vec2 velocity{0, 0};
    float angularVelocity = 0;
    BodyType2D bodyType = BodyType2D::DYNAMIC;
    bool simulated = true;
    float gravityScale = 1;
};

enum class ColliderShape : int32_t { SPHERE, BOX };

class Collider : public Component {
public:
    ColliderShape shape = ColliderShape::BOX;
    Vec3 center{0, 0, 0};
    float radius = 0.5f;  // sphere, scaled by the largest scale axis
    Vec3 size{1, 1, 1};   // box, scaled by the transform's scale
    bool isTrigger = false;
};

struct Collision {
    GameObject* gameObject = nullptr;  // the other object
    Collider* collider = nullptr;
    Vec3 normal{0, 1, 0};  // pointing towards the receiver
    Vec3 point{0, 0, 0};
};

}  // namespace engine
