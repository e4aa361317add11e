/*
 * Builds a small showcase scene wholly in code: a camera, ten tiles, a hopping ball, a few
 * decorations and a simple UI. BuildDemoScene creates the objects and their components first and
 * wakes the scene last, because the ball's behaviour looks up its rigid body on waking. From then
 * on collisions keep the ball going, the frame clock turns the gem and drains the ring, and a
 * tween pulses the button. The two textures are computed pixel by pixel on first use and then
 * shared.
 */
#include "scene/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Components.h"
#include "engine/Particles.h"
#include "engine/Renderer.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

// Textures made once per process: they outlive any one demo scene.
Texture* gTileTexture = nullptr;
Texture* gRingTexture = nullptr;

// A light tile with a soft inset border, tinted per plate by the material colour.
Texture* TileTexture() {
    // Gives null while the renderer is not ready and leaves the pointer empty, so a later call can
    // still make the texture. The tile is then simply built without one.
    if (gTileTexture || !Renderer::Ready()) return gTileTexture;
    const int n = 128;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres mapped to -1..1: x = 0 gives about -0.992 and x = 127 about 0.992, so
            // the pattern is the same on both sides.
            float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
            // The larger of the two distances makes square outlines rather than round ones. At 128
            // pixels the dark border is 9 pixels wide, with a lighter band of 4 pixels inside it.
            float edge = std::max(std::fabs(u), std::fabs(v));
            float border = edge > 0.86f ? 0.78f : (edge > 0.8f ? 0.92f : 1.0f);
            // A faint chequer of 16-pixel squares: every other square is 3% darker, 247 instead of
            // 255 away from the border.
            float dots = ((x / 16 + y / 16) & 1) ? 0.97f : 1.0f;
            uint8_t c = uint8_t(255 * border * dots);
            uint8_t* p = &px[(size_t(y) * n + x) * 4];
            p[0] = p[1] = p[2] = c;
            p[3] = 255;
        }
    gTileTexture = Renderer::CreateTexture(px.data(), n, n, true, "Demo/tile");
    return gTileTexture;
}

// An anti-aliased ring for the radial count-down.
Texture* RingTexture() {
    if (gRingTexture || !Renderer::Ready()) return gRingTexture;
    const int n = 128;
    std::vector<uint8_t> px(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (x + 0.5f) - n / 2.f, v = (y + 0.5f) - n / 2.f;
            float r = std::sqrt(u * u + v * v);
            // The smaller distance to the two edges, 46 and 62 pixels from the centre, clamped to
            // one pixel of fade. At r = 46.5 alpha is 127, at r = 54 it is 255 and at r = 63 it is
            // 0. The outer edge stays inside the half width of 64, so the ring is not cut off.
            float a = std::clamp(std::min(r - 46.f, 62.f - r), 0.0f, 1.0f);
            uint8_t* p = &px[(size_t(y) * n + x) * 4];
            // White even where alpha is 0, so the image colour alone sets the tint and blending at
            // the edge brings in no dark fringe.
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * 255);
        }
    gRingTexture = Renderer::CreateTexture(px.data(), n, n, false, "Demo/ring");
    return gRingTexture;
}

// Getter and setter for the button's tween. ctx must really be a Transform, as the cast checks
// nothing. The fourth component is only padding: 0 on the way out, ignored on the way back.
Vec4 GetScale(void* ctx, int) {
    Vec3 s = static_cast<Transform*>(ctx)->localScale;
    return {s.x, s.y, s.z, 0};
}
void SetScale(void* ctx, int, const Vec4& v) {
    static_cast<Transform*>(ctx)->localScale = {v.x, v.y, v.z};
}

// Kicks the ball up again each time it lands, so it keeps hopping on its tile.
class BallHop : public Behaviour {
public:
    float hopSpeed = 6.5f;
    // Needs the rigid body on the same object by the time the scene wakes. Without one the pointer
    // stays null and landings are ignored.
    void Awake() override { body = gameObject->GetComponent<RigidBody>(); }
    void OnCollisionEnter(const Collision& c) override {
        // For a unit normal, above 0.5 means a surface tilted less than 60 degrees from level, so
        // bumping into a side gives no hop. The speed is set, not added, which makes each hop
        // start alike however hard the landing was.
        if (body && c.normal.y > 0.5f) body->velocity.y = hopSpeed;
    }
    RigidBody* body = nullptr;
};

// Turns the gem on its own axis.
class Spin : public Behaviour {
public:
    // At 90 a full turn takes four seconds.
    float degreesPerSecond = 90;
    void Update() override;
};

// Fills the count-down ring once every few seconds.
class RingCountdown : public Behaviour {
public:
    Image* ring = nullptr;
    float seconds = 4;
    void Update() override;
    float t = 0;
};

}  // namespace

#include "engine/Clock.h"

namespace {
void Spin::Update() {
    // Scaled by the frame time, so the speed does not depend on the frame rate.
    transform().localEulerAngles.y += degreesPerSecond * Clock::deltaTime;
}
void RingCountdown::Update() {
    t += Clock::deltaTime;
    // Subtracts rather than resetting to 0, so the overshoot carries over and laps do not drift:
    // 4.01 becomes 0.01. One subtraction is enough as long as a frame is shorter than a lap.
    if (t > seconds) t -= seconds;
    // The ring drains from full: with 4 seconds, t = 1 shows 0.75 and t = 3 shows 0.25, then it
    // jumps back to full. seconds must not be 0.
    if (ring) ring->fillAmount = 1 - t / seconds;
}

GameObject* MakeTile(Scene& scene, GameObject* root, Vec3 pos, float size, Color color) {
    GameObject* tile = scene.CreateObject("Plate", root);
    tile->tag = "PLATE";
    tile->transform.localPosition = pos;
    tile->transform.localScale = {size, 0.35f, size};
    auto* mr = tile->AddComponent<MeshRenderer>();
    mr->mesh = MeshKind::CUBE;
    mr->material.color = color;
    mr->material.mainTexture = TileTexture();
    auto* box = tile->AddComponent<Collider>();
    box->shape = ColliderShape::BOX;
    return tile;
}

// Both anchors sit on one point, so size is the element's own size whatever the parent measures.
// The button's label stretches instead and sets its anchors by hand.
RectTransform* AddRect(GameObject* go, Vec2 anchor, Vec2 pos, Vec2 size) {
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

}  // namespace

// Parents are created before their children because CreateObject takes the parent as an argument.
void BuildDemoScene(Scene& scene) {
    // Camera: high behind the ball, looking down the track.
    GameObject* camGo = scene.CreateObject("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform.localPosition = {0, 7.0f, -8.5f};
    // Pitched 27 degrees down from a height of 7, the view meets the ground about 13.7 ahead, near
    // z = 5.2, just past the second tile.
    camGo->transform.localEulerAngles = {27, 0, 0};
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 62;
    cam->farClip = 250;
    auto* grad = camGo->AddComponent<GradientBackground>();
    grad->mode = GradientMode::RADIAL;
    Color::TryParseHtmlString("#B46FD7", grad->top);
    Color::TryParseHtmlString("#7327A9", grad->bottom);

    // The track: tiles weaving left and right, each a pastel tone.
    GameObject* track = scene.CreateObject("Track");
    // Sideways place of each tile. The loop below runs to 10, so it has to match this list, and
    // the decorations index the same list to stay over their tiles.
    const float xs[] = {0, 1.6f, -0.8f, 1.2f, -1.6f, 0.4f, 2.0f, -0.6f, 1.0f, -1.4f};
    GameObject* first = nullptr;
    for (int i = 0; i < 10; ++i) {
        Color c = Color::HSVToRGB(0.52f + 0.09f * float(i), 0.32f, 1.0f);
        // Tiles lie 4.2 apart, the last at z = 37.8. The first is wider because the ball lands
        // there.
        GameObject* tile = MakeTile(scene, track, {xs[i], 0, 4.2f * float(i)}, i == 0 ? 3.2f : 2.5f, c);
        if (!first) first = tile;
    }

    // Decorations: a gem turning above the third tile, a spike block on the fourth.
    GameObject* gem = scene.CreateObject("Coin", track);
    gem->transform.localPosition = {xs[2], 1.0f, 4.2f * 2};
    gem->transform.localScale = {0.5f, 0.5f, 0.5f};
    gem->transform.localEulerAngles = {45, 0, 45};
    auto* gemMr = gem->AddComponent<MeshRenderer>();
    gemMr->mesh = MeshKind::CUBE;
    gemMr->material.color = {0.35f, 0.95f, 1.0f, 1};
    gem->AddComponent<Spin>();
    GameObject* spike = scene.CreateObject("Spike", track);
    spike->transform.localPosition = {xs[3], 0.55f, 4.2f * 3};
    spike->transform.localScale = {0.5f, 0.8f, 0.5f};
    auto* spikeMr = spike->AddComponent<MeshRenderer>();
    spikeMr->mesh = MeshKind::CYLINDER;
    spikeMr->material.color = {0.95f, 0.25f, 0.35f, 1};
    GameObject* changer = scene.CreateObject("ColorChanger", track);
    changer->transform.localPosition = {xs[5], 0.9f, 4.2f * 5};
    changer->transform.localScale = {0.9f, 0.9f, 0.9f};
    auto* changerMr = changer->AddComponent<MeshRenderer>();
    changerMr->mesh = MeshKind::SPHERE;
    changerMr->material.color = {1.0f, 0.85f, 0.2f, 0.65f};
    changerMr->material.transparent = true;

    // The ball: falls onto the first tile and is kicked up again on every landing.
    GameObject* ball = scene.CreateObject("Ball");
    ball->tag = "Player";
    // Starts in the air so that gravity brings the first landing; BallHop does nothing until a
    // collision arrives.
    ball->transform.localPosition = {0, 2.5f, 0};
    ball->transform.localScale = {0.8f, 0.8f, 0.8f};
    auto* ballMr = ball->AddComponent<MeshRenderer>();
    ballMr->mesh = MeshKind::SPHERE;
    ballMr->material.color = {1.0f, 1.0f, 1.0f, 1};
    auto* rb = ball->AddComponent<RigidBody>();
    rb->useGravity = true;
    auto* sphere = ball->AddComponent<Collider>();
    sphere->shape = ColliderShape::SPHERE;
    sphere->radius = 0.5f;
    auto* trail = ball->AddComponent<TrailRenderer>();
    trail->startWidth = 0.5f;
    trail->color = {1, 1, 1, 0.45f};
    ball->AddComponent<BallHop>();
    // A soft shadow under the ball, just above the tile.
    GameObject* shadow = scene.CreateObject("Shadow");
    // Not a child of the ball, so it stays on the tile while the ball rises and falls.
    shadow->transform.localPosition = {0, 0.19f, 0};
    shadow->transform.localScale = {0.9f, 1, 0.9f};
    auto* shadowMr = shadow->AddComponent<MeshRenderer>();
    shadowMr->mesh = MeshKind::DISC;
    shadowMr->material.color = {0.2f, 0.05f, 0.3f, 0.35f};
    shadowMr->material.transparent = true;

    // UI: title, a pulsing button and a count-down ring.
    GameObject* canvasGo = scene.CreateObject("Canvas");
    canvasGo->AddComponent<Canvas>();
    // The canvas has the design resolution, so the positions and sizes below are in those units.
    canvasGo->AddComponent<RectTransform>()->sizeDelta = engine::DesignResolution();

    GameObject* title = scene.CreateObject("Title", canvasGo);
    AddRect(title, {0.5f, 1}, {0, -300}, {1000, 220});
    auto* titleText = title->AddComponent<UIText>();
    titleText->text = "TAPPORI";
    titleText->fontSize = 170;
    GameObject* subtitle = scene.CreateObject("Subtitle", canvasGo);
    AddRect(subtitle, {0.5f, 1}, {0, -455}, {1000, 90});
    auto* subText = subtitle->AddComponent<UIText>();
    subText->text = "hop to the beat";
    subText->fontSize = 56;
    subText->bold = false;
    subText->color = {1, 1, 1, 0.85f};

    GameObject* button = scene.CreateObject("PlayButton", canvasGo);
    AddRect(button, {0.5f, 0}, {0, 230}, {560, 170});
    auto* buttonImg = button->AddComponent<Image>();
    buttonImg->color = {1, 1, 1, 1};
    buttonImg->rounded = true;
    GameObject* label = scene.CreateObject("Label", button);
    auto* labelRt = label->AddComponent<RectTransform>();
    // Anchors on opposite corners with no extra size make the label cover the whole button.
    labelRt->anchorMin = {0, 0};
    labelRt->anchorMax = {1, 1};
    labelRt->sizeDelta = {0, 0};
    auto* labelText = label->AddComponent<UIText>();
    labelText->text = "PLAY";
    labelText->fontSize = 80;
    labelText->color = {0.45f, 0.15f, 0.66f, 1};
    // Swells to 1.08 in 0.6 seconds and back in the same time, without end. The tween holds a
    // plain pointer to the transform, so the button has to outlive it or the tween must be stopped
    // first.
    Tweens::To(&button->transform, 0, &GetScale, &SetScale, {1.08f, 1.08f, 1, 0}, 0.6f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo)
        .SetTarget(&button->transform);

    // The faint ring stays whole as a track. The bright one is its child, centred and of equal
    // size, so it drains exactly on top.
    GameObject* ringBack = scene.CreateObject("RingBack", canvasGo);
    AddRect(ringBack, {1, 1}, {-110, -110}, {140, 140});
    auto* ringBackImg = ringBack->AddComponent<Image>();
    ringBackImg->sprite = RingTexture();
    ringBackImg->color = {1, 1, 1, 0.25f};
    GameObject* ring = scene.CreateObject("Ring", ringBack);
    AddRect(ring, {0.5f, 0.5f}, {0, 0}, {140, 140});
    auto* ringImg = ring->AddComponent<Image>();
    ringImg->sprite = RingTexture();
    ringImg->filled = true;
    ringImg->fillMethod = FillMethod::RADIAL360;
    ringImg->fillAmount = 0.7f;
    auto* countdown = ring->AddComponent<RingCountdown>();
    // Handed over directly, since RingCountdown does no lookup of its own. Its first Update
    // replaces the starting fill of 0.7.
    countdown->ring = ringImg;

    // Must stay last: components added after this line would miss this wake-up call.
    scene.AwakeAll();
}
