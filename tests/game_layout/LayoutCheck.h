#pragma once
// What the layout tests share: the parts of a screen as rectangles from the UI tree (texts at
// their drawn size), the check that they lie inside the screen and apart, and a fixture that
// boots the game at one window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "application/Controller.h"
#include "engine/Components.h"
#include "engine/RectLayout.h"
#include "engine/Renderer.h"
#include "framework/Button.h"
#include "framework/Storage.h"
#include "gameplay/Character.h"
#include "gameplay/ScreenFit.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"

namespace layout {

using State = Controller::State;
using Rect = engine::RectTransform::Rect;

struct Size {
    int width, height;
};
inline const Size kSizes[] = {{540, 960}, {1080, 1920}, {1080, 2400}, {1600, 900}};

struct Part {
    std::string name;
    Rect r;
    const engine::GameObject* go;
    bool button;
};

inline std::string PathOf(const engine::GameObject* go) {
    std::string path = go->name;
    for (const engine::GameObject* p = go->Parent(); p && !p->GetComponent<engine::Canvas>(); p = p->Parent())
        path = p->name + "/" + path;
    return path;
}

inline bool Under(const engine::GameObject* go, const engine::GameObject* ancestor) {
    for (const engine::GameObject* p = go; p; p = p->Parent())
        if (p == ancestor) return true;
    return false;
}

// The rectangle a text covers when drawn: its measured size placed in its box as the renderer does.
inline Rect TextRect(const engine::GameObject& go, const engine::UIText& t) {
    engine::RectFrame f = engine::FrameOf(go);
    const engine::Vec2 size = engine::Renderer::MeasureText(t.text, t.fontSize, t.bold, t.display);
    Rect& l = f.local;
    float x = l.x + (l.w - size.x) * 0.5f;
    if (t.alignment == engine::TextAlign::LEFT) x = l.x;
    if (t.alignment == engine::TextAlign::RIGHT) x = l.x + l.w - size.x;
    l = {x, l.y + (l.h - size.y) * 0.5f, size.x, size.y};
    return f.World();
}

// What of `r` shows through the clip; an empty rectangle when nothing does.
inline Rect Clipped(const Rect& r, const Rect& clip) {
    const float x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
    const float x1 = std::min(r.x + r.w, clip.x + clip.w), y1 = std::min(r.y + r.h, clip.y + clip.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Parts under a RectMask (a scrolling list) count only for what its rectangle lets through.
inline void Collect(const engine::GameObject* go, float alpha, bool inButton, std::vector<Part>& out,
                    Rect clip = {-1e9f, -1e9f, 2e9f, 2e9f}) {
    if (!go->activeInHierarchy()) return;
    if (auto* g = go->GetComponent<engine::CanvasGroup>(); g && g->enabled) alpha *= g->alpha;
    if (alpha < 0.05f) return;
    const auto* rt = go->GetComponent<engine::RectTransform>();
    if (rt && go->GetComponent<engine::RectMask>()) clip = Clipped(rt->WorldRect(), clip);
    auto add = [&](std::string name, Rect r, bool button) {
        r = Clipped(r, clip);
        if (r.w > 1 && r.h > 1) out.push_back({std::move(name), r, go, button});
    };
    const bool button = go->GetComponent<Button>() != nullptr;
    if (rt && button) {
        const Rect r = rt->WorldRect();
        // Full-screen catchers (the play area, a popup's press guard) are not laid-out parts.
        if (r.w * r.h < 0.5f * engine::DesignResolution().x * engine::DesignResolution().y)
            add(PathOf(go), r, true);
    }
    if (auto* t = go->GetComponent<engine::UIText>();
        t && !t->text.empty() && t->color.a * alpha >= 0.05f && rt)
        add(PathOf(go) + " \"" + t->text + "\"", TextRect(*go, *t), false);
    if (auto* img = go->GetComponent<engine::Image>();
        img && rt && !inButton && go->name == "icon" && img->color.a > 0.05f)
        add(PathOf(go), rt->WorldRect(), false);
    for (const engine::Transform* c : go->transform.children)
        Collect(c->gameObject, alpha, inButton || button, out, clip);
}

inline bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.x + inner.w <= outer.x + outer.w + 1 &&
           inner.y + inner.h <= outer.y + outer.h + 1;
}

inline std::string Show(const Part& i) {
    char buf[160];
    std::snprintf(buf, sizeof buf, " [%.0f,%.0f %.0fx%.0f]", i.r.x, i.r.y, i.r.w, i.r.h);
    return i.name + buf;
}

// Where a world point and a size at its depth fall on the canvas, as the camera draws them.
inline bool Project(const engine::Camera& cam, engine::Vec3 point, float worldW, float worldH, Rect& out) {
    const engine::Vec3 eye = cam.ViewMatrix().TransformPoint(point);
    const float depth = -eye.z;
    if (cam.orthographic || depth <= cam.nearClip) return false;
    const engine::Vec2 design = engine::DesignResolution();
    const float t = std::tan(cam.fieldOfView * engine::kDeg2Rad * 0.5f);
    const float sy = 0.5f * design.y / (depth * t);
    const float sx = 0.5f * design.x / (depth * t * design.x / design.y);
    const float cx = 0.5f * design.x + eye.x * sx, cy = 0.5f * design.y + eye.y * sy;
    out = {cx - 0.5f * worldW * sx, cy - 0.5f * worldH * sy, worldW * sx, worldH * sy};
    return true;
}

// The camera-facing world texts (praise words, "+N") and the ball, where the player sees them.
inline void CollectWorld(engine::Scene& scene, Controller& c, std::vector<Part>& out) {
    const engine::Camera* cam = c.GetCamera();
    if (!cam) return;
    for (engine::Component* comp : scene.AllComponents()) {
        auto* tm = dynamic_cast<engine::TextMesh*>(comp);
        if (!tm || !tm->IsActiveAndEnabled() || tm->text.empty() || tm->color.a < 0.05f) continue;
        const engine::Vec3 scale = tm->gameObject->transform.LossyScale();
        const float line = tm->characterSize * static_cast<float>(tm->fontSize) / 10.0f;
        Rect r;
        if (Project(*cam, tm->gameObject->transform.Position(),
                    ScreenFit::TextWidth(tm->text, line) * std::fabs(scale.x), line * std::fabs(scale.y), r))
            out.push_back({"world text \"" + tm->text + "\"", r, tm->gameObject, false});
    }
    if (const Character* ball = c.character; ball && ball->collider) {
        const engine::Transform& t = ball->gameObject->transform;
        const engine::Vec3 s = t.LossyScale();
        const float d =
            2 * ball->collider->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        Rect r;
        if (Project(*cam, t.Position(), d, d, r)) out.push_back({"ball", r, ball->gameObject, false});
    }
}

// Every part under `root` inside the screen, and no two overlapping (buttons keep a small gap).
// Mid-entrance, parts may still be sliding in from beyond the edges: `inside` false checks only
// that they keep apart.
inline void CheckLayout(const engine::GameObject* root, const std::string& what, bool inside = true) {
    ASSERT_NE(root, nullptr) << what;
    std::vector<Part> parts;
    Collect(root, 1, false, parts);
    EXPECT_FALSE(parts.empty()) << what << ": nothing on screen";
    for (const Part& i : parts) {
        if (!inside) break;
        EXPECT_TRUE(i.r.x >= -1 && i.r.y >= -1 && i.r.x + i.r.w <= engine::DesignResolution().x + 1 &&
                    i.r.y + i.r.h <= engine::DesignResolution().y + 1)
            << what << ": outside the screen: " << Show(i);
    }
    for (size_t a = 0; a < parts.size(); ++a)
        for (size_t b = a + 1; b < parts.size(); ++b) {
            const Part &i = parts[a], &j = parts[b];
            if (Under(i.go, j.go) || Under(j.go, i.go)) continue;
            // A text's drop shadow, and a tap area laid over the row it belongs to.
            if (i.go->name.find("shadow") != std::string::npos ||
                j.go->name.find("shadow") != std::string::npos)
                continue;
            if (i.go->Parent() == j.go->Parent() && (Inside(i.r, j.r) || Inside(j.r, i.r))) continue;
            const float gap = i.button && j.button ? 8 : 0;
            const float w = std::min(i.r.x + i.r.w, j.r.x + j.r.w) - std::max(i.r.x, j.r.x) + gap;
            const float h = std::min(i.r.y + i.r.h, j.r.y + j.r.h) - std::max(i.r.y, j.r.y) + gap;
            EXPECT_FALSE(w > 1 && h > 1) << what << ": " << Show(i) << " overlaps " << Show(j);
        }
}

// No part of `a` over a part of `b` (a banner against the world texts and the ball).
inline void CheckApart(const std::vector<Part>& a, const std::vector<Part>& b, const std::string& what) {
    for (const Part& i : a)
        for (const Part& j : b) {
            const float w = std::min(i.r.x + i.r.w, j.r.x + j.r.w) - std::max(i.r.x, j.r.x);
            const float h = std::min(i.r.y + i.r.h, j.r.y + j.r.h) - std::max(i.r.y, j.r.y);
            EXPECT_FALSE(w > 1 && h > 1) << what << ": " << Show(i) << " overlaps " << Show(j);
        }
}

inline engine::GameObject* CanvasOf(const engine::GameObject* go) {
    engine::GameObject* c = const_cast<engine::GameObject*>(go);
    while (c && !c->GetComponent<engine::Canvas>()) c = c->Parent();
    return c;
}

inline void TapButton(GameHarness& game, Button* button) {
    ASSERT_TRUE(Autoplay::Tappable(button)) << (button ? button->gameObject->name : "none");
    const auto r = button->gameObject->GetComponent<engine::RectTransform>()->WorldRect();
    game.Tap(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
}

class Layout : public ::testing::TestWithParam<Size> {
protected:
    // `profile` seeds stored keys before the scene is built (gems, unlocked items).
    void Boot(int32_t best = 0, std::function<void()> profile = nullptr) {
        GameHarness::Options o;
        o.online = true;
        o.width = GetParam().width;
        o.height = GetParam().height;
        o.beforeBuild = [best, profile] {
            if (best > 0) Storage::SetInt("values.score.best", best);
            if (profile) profile();
        };
        ASSERT_TRUE(game.Boot(o)) << game.Error();
        c = game.GetController();
    }
    std::string Name(const std::string& screen) const {
        return screen + " at " + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    }
    GameHarness game;
    Controller* c = nullptr;
};

inline std::string SizeName(const ::testing::TestParamInfo<Size>& size) {
    return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
}

}  // namespace layout
