// The UI pass: every canvas in sorting order, its rectangle tree depth-first in child order.
// Rectangles are laid out in canvas units, moved by each node's scale and Z rotation about its
// pivot, then mapped letter-boxed into the view. All quads go into one stream; a draw call is
// issued only when the texture or the clip changes, and a quad joins an earlier draw of its
// texture and clip when nothing drawn in between overlaps it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/Components.h"
#include "engine/Input.h"
#include "engine/RendererInternal.h"
#include "engine/Scene.h"

namespace engine {
namespace render {
namespace {

const char* kUIVS = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aSize;
layout(location = 5) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
flat out vec2 vSize;
flat out vec4 vParams;
void main() {
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUV = aUV; vColor = aColor; vLocal = aLocal; vSize = aSize; vParams = aParams;
}
)";
const char* kUIFS = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
flat in vec2 vSize;
flat in vec4 vParams;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUV) * vColor;
    if (vParams.z > 0.0) {
        // Rounded rectangle: signed distance to the corner arcs, one pixel of smoothing.
        vec2 halfSize = vSize * 0.5;
        vec2 q = abs(vLocal * vSize - halfSize) - (halfSize - vec2(vParams.z));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vParams.z;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (vParams.x > 1.5) {
        // Radial fill from twelve o'clock, clockwise.
        vec2 d = vLocal - 0.5;
        float a = atan(d.x, d.y);
        if (a < 0.0) a += 6.28318531;
        if (a > vParams.y * 6.28318531) discard;
    }
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

GLuint gProgram = 0;
bool gGroupQuads = true;

// Canvas-space affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    Affine Then(const Affine& o) const {  // this * o (o applied first)
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    bool Plain() const { return a == 1 && b == 0 && c == 0 && d == 1; }
};

struct Rect {
    float x, y, w, h;
};

// A clip rectangle in view pixels (origin bottom-left of the view).
struct Clip {
    float x0, y0, x1, y1;
    bool operator==(const Clip& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

struct UIBatch {
    GLuint tex;
    uint32_t firstQuad, quads;
    Clip clip;
};

struct Lists {
    uint64_t serial = 0;
    uint64_t version = UINT64_MAX;
    std::vector<Canvas*> canvases;  // roots only: nested canvases draw with their parent
};
Lists gLists;
std::vector<UIVertex> gVerts;
std::vector<UIVertex> gShownVerts;  // what the window shows, for partial redraws
std::vector<UIBatch> gBatches;
std::vector<Canvas*> gSorted;
// Regrouping the quads by texture and clip (see GroupQuads): per-frame scratch, kept for its room.
struct QuadBox {
    float x0, y0, x1, y1;
};
struct Group {
    GLuint tex;
    Clip clip;
    QuadBox box;          // every quad's box in it
    uint32_t head, tail;  // its quads as a list through gNextQuad
    uint32_t quads;
};
std::vector<QuadBox> gQuadBoxes;
std::vector<uint32_t> gNextQuad;
std::vector<Group> gGroups;
std::vector<UIVertex> gGroupedVerts;
float gPixelsPerUnit = 1;
Clip gClip{0, 0, 0, 0};  // the clip of the quads pushed now
GlyphRun gRun;           // the glyphs of the number being drawn

void RefreshLists(Scene& scene) {
    if (gLists.serial == scene.Serial() && gLists.version == scene.ComponentsVersion()) return;
    gLists.serial = scene.Serial();
    gLists.version = scene.ComponentsVersion();
    gLists.canvases.clear();
    for (Component* c : scene.AllComponents()) {
        auto* canvas = dynamic_cast<Canvas*>(c);
        if (!canvas) continue;
        bool nested = false;
        for (GameObject* p = canvas->gameObject->Parent(); p && !nested; p = p->Parent())
            nested = p->GetComponent<Canvas>() != nullptr;
        if (!nested) gLists.canvases.push_back(canvas);
    }
}

// Appends one quad: corners of `r` (canvas units) through `m`, uv box, local 0..1 box.
void PushQuad(const Affine& m, Rect r, GLuint tex, Color color, float u0, float v0, float u1, float v1,
              float l0x, float l0y, float l1x, float l1y, float fillMethod, float fillAmount, float radiusPx,
              float sizePxW, float sizePxH, bool snap) {
    const float xs[4] = {r.x, r.x + r.w, r.x + r.w, r.x};
    const float ys[4] = {r.y, r.y, r.y + r.h, r.y + r.h};
    // Quads wholly outside the clip (rows scrolled out of a list) cost nothing.
    float bx0 = 1e30f, by0 = 1e30f, bx1 = -1e30f, by1 = -1e30f;
    for (int k = 0; k < 4; ++k) {
        Vec2 p = m.Apply(xs[k], ys[k]);
        bx0 = std::min(bx0, p.x * gPixelsPerUnit);
        bx1 = std::max(bx1, p.x * gPixelsPerUnit);
        by0 = std::min(by0, p.y * gPixelsPerUnit);
        by1 = std::max(by1, p.y * gPixelsPerUnit);
    }
    if (bx1 <= gClip.x0 || bx0 >= gClip.x1 || by1 <= gClip.y0 || by0 >= gClip.y1) return;
    if (!gBatches.empty() && gBatches.back().tex == tex && gBatches.back().clip == gClip) {
        ++gBatches.back().quads;
    } else {
        gBatches.push_back({tex, uint32_t(gVerts.size() / 4), 1, gClip});
    }
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    const float lx[4] = {l0x, l1x, l1x, l0x}, ly[4] = {l0y, l0y, l1y, l1y};
    for (int k = 0; k < 4; ++k) {
        Vec2 p = m.Apply(xs[k], ys[k]);
        float px = p.x * gPixelsPerUnit, py = p.y * gPixelsPerUnit;  // relative to the view
        if (snap) {
            px = std::round(px);
            py = std::round(py);
        }
        gVerts.push_back({{px, py},
                          {us[k], vs[k]},
                          {color.r, color.g, color.b, color.a},
                          {lx[k], ly[k]},
                          {sizePxW, sizePxH},
                          {fillMethod, fillAmount, radiusPx, 0}});
    }
}

void DrawImage(const Image& img, const Affine& m, const Rect& r, float alpha) {
    Color c = img.color;
    c.a *= alpha;
    if (c.a <= 0.001f) return;
    const GLuint tex = TexOrWhite(img.sprite);
    float fill = img.filled ? std::clamp(img.fillAmount, 0.0f, 1.0f) : 1.0f;
    if (fill <= 0) return;
    Rect q = r;
    float u1 = 1, v1 = 1, l1x = 1, l1y = 1;
    float method = -1;
    if (img.filled && fill < 1) {
        switch (img.fillMethod) {
            case FillMethod::HORIZONTAL:
                q.w *= fill;
                u1 = fill;
                l1x = fill;
                break;
            case FillMethod::VERTICAL:
                q.h *= fill;
                v1 = fill;
                l1y = fill;
                break;
            case FillMethod::RADIAL360:
                method = 2;
                break;
        }
    }
    // Pixel size of the drawn rectangle, for the corner radius (scale folded in).
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    float wPx = q.w * sx * gPixelsPerUnit, hPx = q.h * sy * gPixelsPerUnit;
    float radius = img.rounded
                       ? std::clamp(img.roundness, 0.0f, 0.5f) * std::min(r.w * sx, r.h * sy) * gPixelsPerUnit
                       : 0;
    radius = std::min(radius, 0.5f * std::min(wPx, hPx));
    PushQuad(m, q, tex, c, 0, 0, u1, v1, 0, 0, l1x, l1y, method, fill, radius, wPx, hPx, false);
}

// Where a text of `w` x `h` canvas units sits in its rectangle: aligned across, centred down.
Vec2 TextOrigin(const UIText& t, const Rect& r, float w, float h) {
    float x = r.x + (r.w - w) * 0.5f;
    if (t.alignment == TextAlign::LEFT)
        x = r.x;
    else if (t.alignment == TextAlign::RIGHT)
        x = r.x + r.w - w;
    return {x, r.y + (r.h - h) * 0.5f};
}

void DrawText(const UIText& t, const Affine& m, const Rect& r, float alpha) {
    Color c = t.color;
    c.a *= alpha;
    if (c.a <= 0.001f || t.text.empty()) return;
    const int px = std::max(1, int(std::lround(float(t.fontSize) * gPixelsPerUnit)));
    const int face = t.display ? 2 : (t.bold ? 1 : 0);
    // Texture rows run top first: v = 0 at the top edge.
    if (GetGlyphRun(t.text, px, face, gRun)) {
        const float h = float(gRun.height) / gPixelsPerUnit;
        const Vec2 o = TextOrigin(t, r, float(gRun.width) / gPixelsPerUnit, h);
        for (int i = 0; i < gRun.count; ++i) {
            const GlyphRun::Quad& q = gRun.quads[i];
            PushQuad(m, {o.x + float(q.x) / gPixelsPerUnit, o.y, float(q.w) / gPixelsPerUnit, h}, gRun.tex, c,
                     q.u0, 1, q.u1, 0, 0, 0, 1, 1, -1, 1, 0, float(q.w), float(gRun.height), m.Plain());
        }
        return;
    }
    const TextTexture* tt = GetText(t.text, px, face, int(t.alignment));
    if (!tt) return;
    const float w = float(tt->width) / gPixelsPerUnit, h = float(tt->height) / gPixelsPerUnit;
    const Vec2 o = TextOrigin(t, r, w, h);
    PushQuad(m, {o.x, o.y, w, h}, tt->id, c, 0, 1, 1, 0, 0, 0, 1, 1, -1, 1, 0, float(tt->width),
             float(tt->height), m.Plain());
}

// The focus of keys and pads: a bright frame just outside the button, over everything in it.
void DrawFocusRing(const Affine& m, const Rect& r, float alpha) {
    constexpr float kGap = 12, kWidth = 10;
    const GLuint tex = TexOrWhite(nullptr);
    const Color dark{0.1f, 0.05f, 0.2f, 0.85f * alpha}, bright{1.0f, 0.86f, 0.25f, alpha};
    const float x0 = r.x - kGap, y0 = r.y - kGap, x1 = r.x + r.w + kGap, y1 = r.y + r.h + kGap;
    auto frame = [&](float inset, float width, Color c) {
        const float a = x0 - inset, b = y0 - inset, cx = x1 + inset, d = y1 + inset;
        const Rect bars[4] = {{a, b, cx - a, width},
                              {a, d - width, cx - a, width},
                              {a, b, width, d - b},
                              {cx - width, b, width, d - b}};
        for (const Rect& q : bars)
            PushQuad(m, q, tex, c, 0, 0, 1, 1, 0, 0, 1, 1, -1, 1, 0, q.w * gPixelsPerUnit,
                     q.h * gPixelsPerUnit, false);
    };
    frame(4, kWidth + 8, dark);  // a dark edge keeps the ring visible on light buttons
    frame(0, kWidth, bright);
}

void Visit(GameObject* go, const Rect& parentRect, const Affine& parentM, float parentAlpha) {
    if (!go->activeInHierarchy()) return;
    float alpha = parentAlpha;
    if (auto* g = go->GetComponent<CanvasGroup>(); g && g->enabled) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    if (alpha <= 0.001f) return;  // nothing below can show

    Rect rect = parentRect;
    Affine m = parentM;
    if (auto* rt = go->GetComponent<RectTransform>(); rt && !go->GetComponent<Canvas>()) {
        const Vec2 amin = rt->anchorMin, amax = rt->anchorMax;
        rect.w = parentRect.w * (amax.x - amin.x) + rt->sizeDelta.x;
        rect.h = parentRect.h * (amax.y - amin.y) + rt->sizeDelta.y;
        const float pivX =
            parentRect.x + parentRect.w * (amin.x + (amax.x - amin.x) * rt->pivot.x) + rt->anchoredPosition.x;
        const float pivY =
            parentRect.y + parentRect.h * (amin.y + (amax.y - amin.y) * rt->pivot.y) + rt->anchoredPosition.y;
        rect.x = pivX - rt->pivot.x * rect.w;
        rect.y = pivY - rt->pivot.y * rect.h;
        const Vec3 s = go->transform.localScale;
        const float rz = go->transform.localEulerAngles.z;
        if (s.x != 1 || s.y != 1 || rz != 0) {
            // Scale and rotate about the pivot.
            const float cs = std::cos(rz * kDeg2Rad), sn = std::sin(rz * kDeg2Rad);
            Affine local{cs * s.x, sn * s.x, -sn * s.y, cs * s.y, 0, 0};
            local.tx = pivX - (local.a * pivX + local.c * pivY);
            local.ty = pivY - (local.b * pivX + local.d * pivY);
            m = parentM.Then(local);
        }
    }

    const Clip outer = gClip;
    if (auto* mask = go->GetComponent<RectMask>(); mask && mask->enabled) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        const float xs[4] = {rect.x, rect.x + rect.w, rect.x + rect.w, rect.x};
        const float ys[4] = {rect.y, rect.y, rect.y + rect.h, rect.y + rect.h};
        for (int k = 0; k < 4; ++k) {
            Vec2 p = m.Apply(xs[k], ys[k]);
            x0 = std::min(x0, p.x * gPixelsPerUnit);
            x1 = std::max(x1, p.x * gPixelsPerUnit);
            y0 = std::min(y0, p.y * gPixelsPerUnit);
            y1 = std::max(y1, p.y * gPixelsPerUnit);
        }
        gClip = {std::max(outer.x0, std::floor(x0)), std::max(outer.y0, std::floor(y0)),
                 std::min(outer.x1, std::ceil(x1)), std::min(outer.y1, std::ceil(y1))};
        if (gClip.x1 <= gClip.x0 || gClip.y1 <= gClip.y0) {
            gClip = outer;
            return;  // nothing of it can show
        }
    }

    for (const auto& comp : go->Components()) {
        Component* c = comp.get();
        if (!c->enabled) continue;
        if (auto* img = dynamic_cast<Image*>(c)) {
            DrawImage(*img, m, rect, alpha);
            ++S().stats.uiElements;
        } else if (auto* txt = dynamic_cast<UIText*>(c)) {
            DrawText(*txt, m, rect, alpha);
            ++S().stats.uiElements;
        }
    }
    for (Transform* child : go->transform.children) Visit(child->gameObject, rect, m, alpha);
    if (go == Input::Focused()) DrawFocusRing(m, rect, alpha);
    gClip = outer;
}

bool Overlap(const QuadBox& a, const QuadBox& b) {
    return a.x1 > b.x0 && a.x0 < b.x1 && a.y1 > b.y0 && a.y0 < b.y1;
}

// Fewer draws for the same pixels: each quad, in drawing order, joins the latest group of its
// texture and clip unless a quad of a group after that one overlaps it; otherwise it starts a
// group. Quads that overlap so keep their order, and quads that do not cannot change each other's
// pixels (a quad covers only pixels inside its corners' box, and its clip stays its own), so the
// frame comes out the same. The search back is bounded; past it a quad starts a group.
void GroupQuads() {
    constexpr size_t kLookBack = 48;  // groups passed over
    constexpr int kQuadTests = 192;   // boxes tested against one quad
    const size_t quadCount = gVerts.size() / 4;
    if (gBatches.size() < 2) return;
    gQuadBoxes.resize(quadCount);
    gNextQuad.resize(quadCount);
    gGroups.clear();
    for (size_t q = 0; q < quadCount; ++q) {
        QuadBox b{1e30f, 1e30f, -1e30f, -1e30f};
        for (size_t k = q * 4; k < q * 4 + 4; ++k) {
            b.x0 = std::min(b.x0, gVerts[k].pos[0]);
            b.x1 = std::max(b.x1, gVerts[k].pos[0]);
            b.y0 = std::min(b.y0, gVerts[k].pos[1]);
            b.y1 = std::max(b.y1, gVerts[k].pos[1]);
        }
        gQuadBoxes[q] = b;
    }
    for (const UIBatch& batch : gBatches) {
        for (uint32_t q = batch.firstQuad; q < batch.firstQuad + batch.quads; ++q) {
            const QuadBox& box = gQuadBoxes[q];
            size_t target = SIZE_MAX;
            int tests = 0;
            for (size_t g = gGroups.size(); g-- > 0;) {
                const Group& group = gGroups[g];
                if (group.tex == batch.tex && group.clip == batch.clip) {
                    target = g;
                    break;
                }
                if (gGroups.size() - g > kLookBack) break;
                bool blocked = false;
                if (Overlap(group.box, box)) {
                    for (uint32_t i = group.head; !blocked; i = gNextQuad[i]) {
                        blocked = ++tests > kQuadTests || Overlap(gQuadBoxes[i], box);
                        if (i == group.tail) break;
                    }
                }
                if (blocked) break;
            }
            gNextQuad[q] = q;
            if (target == SIZE_MAX) {
                gGroups.push_back({batch.tex, batch.clip, box, q, q, 1});
                continue;
            }
            Group& group = gGroups[target];
            gNextQuad[group.tail] = q;
            group.tail = q;
            ++group.quads;
            group.box = {std::min(group.box.x0, box.x0), std::min(group.box.y0, box.y0),
                         std::max(group.box.x1, box.x1), std::max(group.box.y1, box.y1)};
        }
    }
    if (gGroups.size() == gBatches.size()) return;  // nothing joined
    gGroupedVerts.clear();
    gBatches.clear();
    for (const Group& group : gGroups) {
        gBatches.push_back({group.tex, uint32_t(gGroupedVerts.size() / 4), group.quads, group.clip});
        for (uint32_t i = group.head;; i = gNextQuad[i]) {
            gGroupedVerts.insert(gGroupedVerts.end(), gVerts.begin() + ptrdiff_t(i) * 4,
                                 gVerts.begin() + ptrdiff_t(i) * 4 + 4);
            if (i == group.tail) break;
        }
    }
    gVerts.swap(gGroupedVerts);
}

}  // namespace

void GroupUIQuads(bool on) {
    gGroupQuads = on;
}

bool InitUI() {
    State& st = S();
    gProgram = CompileProgram("ui", kUIVS, kUIFS);
    if (!gProgram) return false;
    st.uiProgram = gProgram;
    st.uiScreen = glGetUniformLocation(gProgram, "uScreen");
    st.uiTex = glGetUniformLocation(gProgram, "uTex");
    glGenVertexArrays(1, &st.uiVao);
    glBindVertexArray(st.uiVao);
    glGenBuffers(1, &st.uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, st.uiVbo);
    st.uiCapacity = 4096;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(st.uiCapacity * sizeof(UIVertex)), nullptr, GL_STREAM_DRAW);
    auto attr = [](GLuint loc, int n, size_t off) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(UIVertex), (void*)off);
    };
    attr(0, 2, offsetof(UIVertex, pos));
    attr(1, 2, offsetof(UIVertex, uv));
    attr(2, 4, offsetof(UIVertex, color));
    attr(3, 2, offsetof(UIVertex, local));
    attr(4, 2, offsetof(UIVertex, size));
    attr(5, 4, offsetof(UIVertex, params));
    glBindVertexArray(0);
    EnsureQuadIndices(1024);
    gVerts.reserve(st.uiCapacity);
    gShownVerts.reserve(st.uiCapacity);
    gGroupedVerts.reserve(st.uiCapacity);
    gQuadBoxes.reserve(st.uiCapacity / 4);
    gNextQuad.reserve(st.uiCapacity / 4);
    gGroups.reserve(256);
    gBatches.reserve(256);
    gSorted.reserve(32);
    gLists.canvases.reserve(32);
    return true;
}

void ShutdownUI() {
    State& st = S();
    if (st.uiVbo) glDeleteBuffers(1, &st.uiVbo);
    if (st.uiVao) glDeleteVertexArrays(1, &st.uiVao);
    if (gProgram) glDeleteProgram(gProgram);
    gProgram = 0;
    st.uiProgram = 0;
    gLists = Lists{};
}

void BuildUI(Scene& scene, const Renderer::Viewport& vp) {
    RefreshLists(scene);
    gVerts.clear();
    gBatches.clear();
    gSorted.clear();
    for (Canvas* c : gLists.canvases)
        if (c->IsActiveAndEnabled()) gSorted.push_back(c);
    if (gSorted.empty()) return;
    // Insertion sort keeps scene order among equal sorting orders without allocating.
    for (size_t i = 1; i < gSorted.size(); ++i)
        for (size_t j = i; j > 0 && gSorted[j - 1]->sortingOrder > gSorted[j]->sortingOrder; --j)
            std::swap(gSorted[j - 1], gSorted[j]);

    for (Canvas* canvas : gSorted) {
        const Vec2 ref = canvas->referenceResolution;
        if (ref.x <= 0 || ref.y <= 0) continue;
        gPixelsPerUnit = std::min(float(vp.w) / ref.x, float(vp.h) / ref.y);
        // A canvas whose aspect differs from the view is centred in it.
        const float offX = (float(vp.w) / gPixelsPerUnit - ref.x) * 0.5f;
        const float offY = (float(vp.h) / gPixelsPerUnit - ref.y) * 0.5f;
        Affine root;
        root.tx = offX;
        root.ty = offY;
        gClip = {0, 0, float(vp.w), float(vp.h)};
        Visit(canvas->gameObject, {0, 0, ref.x, ref.y}, root, 1);
    }
    if (gGroupQuads) GroupQuads();
}

uint64_t HashUILayout(uint64_t h) {
    const uint64_t count = gVerts.size();
    h = HashBytes(h, &count, sizeof count);
    return HashBytes(h, gBatches.data(), gBatches.size() * sizeof(UIBatch));
}

uint64_t HashUIQuads(uint64_t h) {
    return HashBytes(h, gVerts.data(), gVerts.size() * sizeof(UIVertex));
}

void RememberUI() {
    gShownVerts.assign(gVerts.begin(), gVerts.end());
}

bool AddUIDirty(const Renderer::Viewport& vp, ScreenRect& dirty) {
    if (gShownVerts.size() != gVerts.size()) return false;
    for (size_t q = 0; q + 4 <= gVerts.size(); q += 4) {
        if (std::memcmp(&gShownVerts[q], &gVerts[q], 4 * sizeof(UIVertex)) == 0) continue;
        for (const std::vector<UIVertex>* quads : {&gShownVerts, &gVerts})
            for (size_t k = q; k < q + 4; ++k) {
                const float x = float(vp.x) + (*quads)[k].pos[0], y = float(vp.y) + (*quads)[k].pos[1];
                dirty.x0 = std::min(dirty.x0, std::max(vp.x, int(std::floor(x)) - 2));
                dirty.y0 = std::min(dirty.y0, std::max(vp.y, int(std::floor(y)) - 2));
                dirty.x1 = std::max(dirty.x1, std::min(vp.x + vp.w, int(std::ceil(x)) + 2));
                dirty.y1 = std::max(dirty.y1, std::min(vp.y + vp.h, int(std::ceil(y)) + 2));
            }
    }
    return true;
}

// Whether quads [first, first + count) reach the frame area `frame` (window pixels); the quads'
// positions are view pixels.
bool Reaches(uint32_t first, uint32_t count, const ScreenRect& frame, const Renderer::Viewport& vp) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t v = size_t(first) * 4, end = v + size_t(count) * 4; v < end; ++v) {
        x0 = std::min(x0, gVerts[v].pos[0]);
        x1 = std::max(x1, gVerts[v].pos[0]);
        y0 = std::min(y0, gVerts[v].pos[1]);
        y1 = std::max(y1, gVerts[v].pos[1]);
    }
    return x1 > float(frame.x0 - vp.x) && x0 < float(frame.x1 - vp.x) && y1 > float(frame.y0 - vp.y) &&
           y0 < float(frame.y1 - vp.y);
}

void SubmitUI(const Renderer::Viewport& vp) {
    State& st = S();
    if (gVerts.empty()) return;

    const size_t quads = std::min(gVerts.size() / 4, size_t(16383));
    EnsureQuadIndices(quads);
    glBindVertexArray(st.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, st.uiVbo);
    if (gVerts.size() > st.uiCapacity) {
        while (st.uiCapacity < gVerts.size()) st.uiCapacity *= 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(st.uiCapacity * sizeof(UIVertex)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(quads * 4 * sizeof(UIVertex)), gVerts.data());

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(gProgram);
    glUniform2f(st.uiScreen, float(vp.w), float(vp.h));
    glUniform1i(st.uiTex, 0);
    glActiveTexture(GL_TEXTURE0);
    const ScreenRect* frame = FrameClip();
    for (const UIBatch& b : gBatches) {
        if (b.firstQuad >= quads) break;
        uint32_t n = std::min<uint32_t>(b.quads, uint32_t(quads - b.firstQuad));
        // A partial redraw skips what lies wholly outside its area: scissored away, such a draw
        // would still cost the driver its vertices and set-up.
        if (frame && !Reaches(b.firstQuad, n, *frame, vp)) continue;
        glBindTexture(GL_TEXTURE_2D, b.tex);
        const int cx = int(b.clip.x0), cy = int(b.clip.y0);
        ScissorWithinFrame(vp.x + cx, vp.y + cy, std::max(0, int(b.clip.x1) - cx),
                           std::max(0, int(b.clip.y1) - cy));
        glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT,
                       (void*)(size_t(b.firstQuad) * 6 * sizeof(uint16_t)));
        ++st.stats.drawCalls;
        ++st.stats.uiBatches;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace render
}  // namespace engine
