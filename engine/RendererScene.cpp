// The scene pass: gradient background, meshes (instanced, batched by mesh and texture), sprites,
// 3D text, trails and particles, then the UI pass. Visibility hooks are sent after drawing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/Clock.h"
#include "engine/Components.h"
#include "engine/Particles.h"
#include "engine/Renderer.h"
#include "engine/RendererInternal.h"
#include "engine/Scene.h"

namespace engine {
using namespace render;

namespace {

// Component lists of the scene, rebuilt only when components were added.
struct SceneLists {
    uint64_t serial = 0;
    uint64_t version = UINT64_MAX;
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshes;
    std::vector<SpriteRenderer*> sprites;
    std::vector<TextMesh*> texts;
    std::vector<TrailRenderer*> trails;
    std::vector<ParticleSystem*> particles;
};
SceneLists gLists;

void RefreshLists(Scene& scene) {
    if (gLists.serial == scene.Serial() && gLists.version == scene.ComponentsVersion()) return;
    gLists.serial = scene.Serial();
    gLists.version = scene.ComponentsVersion();
    gLists.cameras.clear();
    gLists.meshes.clear();
    gLists.sprites.clear();
    gLists.texts.clear();
    gLists.trails.clear();
    gLists.particles.clear();
    for (Component* c : scene.AllComponents()) {
        if (auto* cam = dynamic_cast<Camera*>(c))
            gLists.cameras.push_back(cam);
        else if (auto* m = dynamic_cast<MeshRenderer*>(c))
            gLists.meshes.push_back(m);
        else if (auto* s = dynamic_cast<SpriteRenderer*>(c))
            gLists.sprites.push_back(s);
        else if (auto* t = dynamic_cast<TextMesh*>(c))
            gLists.texts.push_back(t);
        else if (auto* tr = dynamic_cast<TrailRenderer*>(c))
            gLists.trails.push_back(tr);
        else if (auto* p = dynamic_cast<ParticleSystem*>(c))
            gLists.particles.push_back(p);
    }
}

// One thing to draw with the instanced mesh shader.
struct Item {
    float depth;    // view distance, for back-to-front sorting
    int order;      // sorting order (transparent pass)
    uint32_t mesh;  // MeshKind
    GLuint tex;
    uint32_t blend;     // 0 opaque, 1 alpha, 2 additive
    uint32_t instance;  // index into gInstances
};

struct Batch {
    uint32_t mesh;
    GLuint tex;
    uint32_t blend;
    uint32_t first, count;
};

struct VisibilityChange {
    GameObject* object;
    bool visible;
};

std::vector<Item> gOpaque, gTransparent;
std::vector<Instance> gInstances, gOrdered;
std::vector<Batch> gBatches;
std::vector<WorldVertex> gTrailVerts;
std::vector<VisibilityChange> gVisibility;
bool gReserved = false;
GlyphRun gTextRun;  // the glyphs of a 3D number being laid out

// What the window shows now, for partial redraws.
struct Shown {
    bool valid = false;
    uint64_t layout = 0;
    std::vector<Instance> instances;
};
Shown gShown;
std::vector<Instance> gCulled;  // a partial redraw's instances and batches
std::vector<Batch> gCulledBatches;

struct Frustum {
    float p[6][4];
    bool Sphere(Vec3 c, float r) const {
        for (auto& q : p)
            if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
        return true;
    }
};

Frustum MakeFrustum(const Mat4& vp) {
    Frustum f;
    auto row = [&](int i, int k) { return vp.m[k * 4 + i]; };
    for (int i = 0; i < 6; ++i) {
        int axis = i / 2;
        float sgn = (i % 2) ? -1.f : 1.f;
        float len = 0;
        for (int k = 0; k < 4; ++k) f.p[i][k] = row(3, k) + sgn * row(axis, k);
        len = std::sqrt(f.p[i][0] * f.p[i][0] + f.p[i][1] * f.p[i][1] + f.p[i][2] * f.p[i][2]);
        if (len > 0)
            for (float& v : f.p[i]) v /= len;
    }
    return f;
}

void SetColor(float out[4], const Color& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

uint32_t PushInstance(const Mat4& model, const Color& color, float su, float sv, float ou, float ov,
                      float lit) {
    Instance in;
    std::memcpy(in.model, model.m, sizeof in.model);
    SetColor(in.color, color);
    in.uv[0] = su;
    in.uv[1] = sv;
    in.uv[2] = ou;
    in.uv[3] = ov;
    in.extra[0] = lit;
    in.extra[1] = in.extra[2] = in.extra[3] = 0;
    gInstances.push_back(in);
    return uint32_t(gInstances.size() - 1);
}

// Billboard facing the camera: the quad's -Z side looks at the camera.
Mat4 Billboard(Vec3 pos, Vec3 right, Vec3 up, Vec3 fwd, float w, float h) {
    Mat4 m;
    m.m[0] = right.x * w;
    m.m[1] = right.y * w;
    m.m[2] = right.z * w;
    m.m[4] = up.x * h;
    m.m[5] = up.y * h;
    m.m[6] = up.z * h;
    m.m[8] = fwd.x;
    m.m[9] = fwd.y;
    m.m[10] = fwd.z;
    m.m[12] = pos.x;
    m.m[13] = pos.y;
    m.m[14] = pos.z;
    return m;
}

// A face of an additive lit sphere, as the mesh shader lights it: 0.78 at the centre, and the
// light's part across the view adds a slope towards the lit side (the parts along the view of the
// front and the back face cancel, so each face takes half of their sum).
constexpr float kHaloFace = 0.78f;
constexpr Vec3 kLight{0.05f, 0.22f, -0.05f};

// A halo stands in for the additive sphere of world matrix `model` as two camera-facing quads: one
// where its front face is, over what the sphere holds, one where its back face is, behind it, so
// that what hides or shows through the sphere still does. Each is as wide and tall as the (possibly
// stretched) sphere looks along the camera's axes.
void PushHalo(const Mat4& model, const Color& color, int order, float depth, bool perspective, Vec3 camPos,
              Vec3 right, Vec3 up, Vec3 fwd) {
    auto extent = [&](Vec3 axis) {
        float sum = 0;
        for (int c = 0; c < 3; ++c) {
            const float d =
                model.m[c * 4] * axis.x + model.m[c * 4 + 1] * axis.y + model.m[c * 4 + 2] * axis.z;
            sum += d * d;
        }
        return std::sqrt(sum);
    };
    const Vec3 centre{model.m[12], model.m[13], model.m[14]};
    const float w = extent(right), h = extent(up), half = 0.5f * extent(fwd);
    // The quad's edges are at +-0.5, where the sphere's rim is a unit normal from its centre.
    const float slope = 2.0f / kHaloFace;
    for (float side : {1.0f, -1.0f}) {
        // Moved along the line of sight and, in perspective, scaled with its distance, so that
        // both show exactly where and as large as a quad through the centre would.
        const float at = depth + side * half;
        if (at <= 0 || depth <= 0) continue;  // behind the camera
        const float grow = perspective ? at / depth : 1.0f;
        const Vec3 pos = perspective ? camPos + (centre - camPos) * grow : centre + fwd * (side * half);
        const uint32_t inst =
            PushInstance(Billboard(pos, right, up, fwd, w * grow, h * grow), color, 1, 1, 0, 0, 0);
        Instance& in = gInstances[inst];
        in.extra[1] = slope * Vec3::Dot(kLight, right);
        in.extra[2] = slope * Vec3::Dot(kLight, up);
        in.extra[3] = kHaloFace * std::max(0.0f, color.a);
        gTransparent.push_back({depth, order, uint32_t(MeshKind::QUAD), S().haloTex, 2, inst});
    }
}

float MaxAbsScale(const Mat4& m) {
    float best = 0;
    for (int c = 0; c < 3; ++c) {
        const float* col = &m.m[c * 4];
        best = std::max(best, col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
    }
    return std::sqrt(best);
}

void BindInstances(const Mesh& mesh, uint32_t first) {
    glBindVertexArray(mesh.vao);
    PointInstanceAttributes(first);
}

void AppendBatches(const std::vector<Item>& items) {
    for (const Item& it : items) {
        gOrdered.push_back(gInstances[it.instance]);
        uint32_t idx = uint32_t(gOrdered.size() - 1);
        if (!gBatches.empty()) {
            Batch& b = gBatches.back();
            if (b.mesh == it.mesh && b.tex == it.tex && b.blend == it.blend && b.first + b.count == idx) {
                ++b.count;
                continue;
            }
        }
        gBatches.push_back({it.mesh, it.tex, it.blend, idx, 1});
    }
}

void SetBlend(uint32_t blend, uint32_t& current) {
    if (blend == current) return;
    current = blend;
    if (blend == 0) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (blend == 2)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void UpdateTrail(TrailRenderer& tr, Vec3 pos, float now) {
    const int n = TrailRenderer::kMaxPoints;
    // Drop points older than the trail's lifetime, oldest first.
    while (tr.count > 0) {
        int oldest = (tr.head - tr.count + n) % n;
        if (now - tr.stamps[oldest] <= tr.time) break;
        --tr.count;
    }
    if (!tr.emitting) return;
    if (tr.count > 0) {
        int newest = (tr.head - 1 + n) % n;
        Vec3 d = pos - tr.points[newest];
        if (Vec3::Dot(d, d) < 1e-6f) {
            tr.stamps[newest] = now;
            return;
        }
    }
    tr.points[tr.head] = pos;
    tr.stamps[tr.head] = now;
    tr.head = (tr.head + 1) % n;
    tr.count = std::min(tr.count + 1, n);
}

void BuildTrail(const TrailRenderer& tr, Vec3 camPos) {
    const int n = TrailRenderer::kMaxPoints;
    if (tr.count < 2) return;
    int first = (tr.head - tr.count + n) % n;
    WorldVertex prevL{}, prevR{};
    for (int i = 0; i < tr.count; ++i) {
        int k = (first + i) % n;
        Vec3 p = tr.points[k];
        Vec3 dir = i + 1 < tr.count ? tr.points[(k + 1) % n] - p : p - tr.points[(k - 1 + n) % n];
        Vec3 side = Vec3::Cross(dir, camPos - p).Normalized();
        float t = tr.count > 1 ? float(i) / float(tr.count - 1) : 1;  // 0 oldest, 1 newest
        float w = (tr.endWidth + (tr.startWidth - tr.endWidth) * t) * 0.5f;
        float a = tr.color.a * t;
        Vec3 l = p - side * w, r = p + side * w;
        WorldVertex vl{{l.x, l.y, l.z}, {t, 0}, {tr.color.r, tr.color.g, tr.color.b, a}};
        WorldVertex vr{{r.x, r.y, r.z}, {t, 1}, {tr.color.r, tr.color.g, tr.color.b, a}};
        if (i > 0) {
            // One quad per segment, drawn with the shared quad indices.
            gTrailVerts.push_back(prevL);
            gTrailVerts.push_back(vl);
            gTrailVerts.push_back(vr);
            gTrailVerts.push_back(prevR);
        }
        prevL = vl;
        prevR = vr;
    }
}

// The camera's gradient as one full-screen triangle (depth writes, blending and culling off).
void DrawGradient(const GradientBackground& grad, const Renderer::Viewport& vp) {
    State& st = S();
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(st.gradientProgram);
    glUniform4f(st.gradTop, grad.top.r, grad.top.g, grad.top.b, 1);
    glUniform4f(st.gradBottom, grad.bottom.r, grad.bottom.g, grad.bottom.b, 1);
    glUniform1i(st.gradMode, grad.mode == GradientMode::RADIAL ? 1 : 0);
    glUniform4f(st.gradViewport, float(vp.x), float(vp.y), float(vp.w), float(vp.h));
    glBindVertexArray(st.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++st.stats.drawCalls;
}

bool gUseSkyImage = true;

void DropSkyImage() {
    State& st = S();
    if (st.skyFbo) glDeleteFramebuffers(1, &st.skyFbo);
    if (st.skyImage) glDeleteTextures(1, &st.skyImage);
    st.skyFbo = st.skyImage = 0;
    st.skyWidth = st.skyHeight = 0;
    st.skyValid = false;
}

// The sky image: the gradient of a width x height window with the view `vp`, drawn by the
// gradient shader into a texture of the window's size (so its pixels are the ones that shader
// gives the window), again only when the window or the colours change. False when no image can
// be had or the window is too large for one; the frame then shades the gradient itself.
bool PrepareSkyImage(const GradientBackground& grad, int width, int height, const Renderer::Viewport& vp) {
    State& st = S();
    // Up to a 1080x1920 window's pixels (8 MB of texture); a larger window shades its sky.
    constexpr long kMostPixels = 1080L * 1920L;
    if (long(width) * long(height) > kMostPixels) {
        if (st.skyFbo) DropSkyImage();
        return false;
    }
    const float key[11] = {float(vp.x),   float(vp.y),   float(vp.w),          float(vp.h),
                           grad.top.r,    grad.top.g,    grad.top.b,           grad.bottom.r,
                           grad.bottom.g, grad.bottom.b, float(int(grad.mode))};
    if (st.skyValid && st.skyWidth == width && st.skyHeight == height &&
        std::memcmp(key, st.skyKey, sizeof key) == 0)
        return true;
    if (st.skyWidth != width || st.skyHeight != height || !st.skyFbo) {
        DropSkyImage();
        glGenTextures(1, &st.skyImage);
        glBindTexture(GL_TEXTURE_2D, st.skyImage);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // One texel per pixel, unfiltered: the copy is exact.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &st.skyFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, st.skyFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, st.skyImage, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            DropSkyImage();
            return false;
        }
        st.skyWidth = width;
        st.skyHeight = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, st.skyFbo);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    DrawGradient(grad, vp);
    --st.stats.drawCalls;  // not one of the frame's draws
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::memcpy(st.skyKey, key, sizeof key);
    st.skyValid = true;
    return true;
}

// The sky image over the whole window (within the frame's scissor), depth test and blending off.
void DrawSkyImage() {
    State& st = S();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    DrawFullScreenTexture(st.skyImage);
    ++st.stats.drawCalls;
}

void Reserve() {
    if (gReserved) return;
    gReserved = true;
    gOpaque.reserve(1024);
    gTransparent.reserve(1024);
    gInstances.reserve(4096);
    gOrdered.reserve(4096);
    gBatches.reserve(256);
    gTrailVerts.reserve(1024);
    gVisibility.reserve(256);
    gShown.instances.reserve(4096);
    gCulled.reserve(4096);
    gCulledBatches.reserve(256);
    // Room for a long level's components, so the first frame drawn does not grow the lists.
    gLists.cameras.reserve(8);
    gLists.meshes.reserve(2048);
    gLists.sprites.reserve(64);
    gLists.texts.reserve(64);
    gLists.trails.reserve(16);
    gLists.particles.reserve(256);
}

// What BuildWorld gathered for one camera and SubmitWorld draws: the instances, batches and
// trail vertices live in the file's buffers, this holds the rest.
struct WorldPass {
    Mat4 viewProj;
    size_t particleBatches = 0;
};

// The world as one camera sees it, laid out for a viewport `vp` without touching GL state. Only
// the main camera's pass reports meshes becoming visible or invisible and moves the trails.
WorldPass BuildWorld(Camera* cam, const Renderer::Viewport& vp, bool visibility) {
    State& st = S();
    WorldPass pass;
    const float aspect = float(vp.w) / float(vp.h);
    const Mat4 view = cam->ViewMatrix();
    const Mat4 viewProj = cam->ProjectionMatrix(aspect) * view;
    pass.viewProj = viewProj;
    const Frustum frustum = MakeFrustum(viewProj);
    const Mat4 camWorld = cam->gameObject->transform.WorldMatrix();
    const Vec3 camPos{camWorld.m[12], camWorld.m[13], camWorld.m[14]};
    // Camera axes in the world, from the view matrix rows (eye space looks down -z).
    const Vec3 right{view.m[0], view.m[4], view.m[8]};
    const Vec3 up{view.m[1], view.m[5], view.m[9]};
    const Vec3 fwd{-view.m[2], -view.m[6], -view.m[10]};
    auto viewDepth = [&](Vec3 p) { return Vec3::Dot(p - camPos, fwd); };
    // Window pixels per world unit at view depth 1 (an orthographic camera keeps full detail).
    const float pixelsPerUnit =
        cam->orthographic ? 1e9f : 0.5f * float(vp.h) * cam->ProjectionMatrix(aspect).m[5];

    gOpaque.clear();
    gTransparent.clear();
    gInstances.clear();
    gOrdered.clear();
    gBatches.clear();
    gTrailVerts.clear();

    for (MeshRenderer* mr : gLists.meshes) {
        bool active = mr->IsActiveAndEnabled();
        bool inView = false;
        if (active) {
            const Mat4 model = mr->gameObject->transform.WorldMatrix();
            const Vec3 centre{model.m[12], model.m[13], model.m[14]};
            const Mesh& mesh = st.meshes[int(mr->mesh)];
            const float bound = mesh.boundRadius * MaxAbsScale(model);
            inView = frustum.Sphere(centre, bound);
            if (inView && mr->mesh == MeshKind::HALO) {
                PushHalo(model, mr->material.color, mr->sortingOrder, viewDepth(centre), !cam->orthographic,
                         camPos, right, up, fwd);
            } else if (inView) {
                const Material& mat = mr->material;
                uint32_t blend = mat.additive ? 2 : (mat.transparent ? 1 : 0);
                uint32_t inst =
                    PushInstance(model, mat.color, mat.textureScale.x, mat.textureScale.y, 0, 0, 1);
                const float depth = viewDepth(centre);
                uint32_t drawn = uint32_t(mr->mesh);
                // Detail by size on screen: a far pickup or ring loses no visible roundness with
                // half the segments (the silhouettes differ by under half a pixel).
                const float pixels = depth > 0 ? bound * pixelsPerUnit / depth : 1e9f;  // bound's radius
                if (mr->mesh == MeshKind::SMALL_SPHERE && pixels < 6)
                    drawn = kTinySphere;
                else if (mr->mesh == MeshKind::CYLINDER && pixels < 12)
                    drawn = kCoarseCylinder;
                Item it{depth, mr->sortingOrder, drawn, TexOrWhite(mat.mainTexture), blend, inst};
                (blend == 0 ? gOpaque : gTransparent).push_back(it);
            }
        }
        if (visibility && inView != mr->visible) {
            mr->visible = inView;
            if (mr->gameObject->activeInHierarchy()) gVisibility.push_back({mr->gameObject, inView});
        }
    }
    for (SpriteRenderer* sr : gLists.sprites) {
        if (!sr->IsActiveAndEnabled()) continue;
        Mat4 model = sr->gameObject->transform.WorldMatrix() * Mat4::ScaleM({sr->size.x, sr->size.y, 1});
        Vec3 centre{model.m[12], model.m[13], model.m[14]};
        if (!frustum.Sphere(centre, 0.7072f * MaxAbsScale(model))) continue;
        uint32_t inst = PushInstance(model, sr->color, sr->flipX ? -1.f : 1.f, sr->flipY ? -1.f : 1.f,
                                     sr->flipX ? 1.f : 0.f, sr->flipY ? 1.f : 0.f, 0);
        gTransparent.push_back(
            {viewDepth(centre), sr->sortingOrder, uint32_t(MeshKind::QUAD), TexOrWhite(sr->sprite), 1, inst});
    }
    for (TextMesh* tm : gLists.texts) {
        if (!tm->IsActiveAndEnabled() || tm->text.empty()) continue;
        const int px = std::max(8, tm->fontSize);
        const int face = tm->display ? 2 : 1;
        if (GetGlyphRun(tm->text, px, face, gTextRun)) {
            // A number: one camera-facing quad per glyph from the atlas, the line centred on the
            // object as the whole-line texture would be.
            const Mat4 world = tm->gameObject->transform.WorldMatrix();
            const Vec3 pos{world.m[12], world.m[13], world.m[14]};
            const Vec3 sc = tm->gameObject->transform.LossyScale();
            const float h = tm->characterSize * float(tm->fontSize) / 10.0f * std::fabs(sc.y);
            const float unit = h / float(std::max(1, gTextRun.height));  // world units per texel
            const float unitX = unit * std::fabs(sc.x / (sc.y != 0 ? sc.y : 1));
            const float w = unitX * float(gTextRun.width);
            if (!frustum.Sphere(pos, 0.5f * std::max(w, h) * 1.42f)) continue;
            const float depth = viewDepth(pos);
            for (int i = 0; i < gTextRun.count; ++i) {
                const GlyphRun::Quad& q = gTextRun.quads[i];
                const float along = (float(q.x) + 0.5f * float(q.w) - 0.5f * float(gTextRun.width)) * unitX;
                const Mat4 m = Billboard(pos + right * along, right, up, fwd, unitX * float(q.w), h);
                uint32_t inst = PushInstance(m, tm->color, q.u1 - q.u0, -1, q.u0, 1, 0);
                gTransparent.push_back({depth, 0, uint32_t(MeshKind::QUAD), gTextRun.tex, 1, inst});
            }
            continue;
        }
        const TextTexture* tt = GetText(tm->text, px, face, int(TextAlign::CENTER));
        if (!tt) continue;
        const Mat4 world = tm->gameObject->transform.WorldMatrix();
        const Vec3 pos{world.m[12], world.m[13], world.m[14]};
        const Vec3 sc = tm->gameObject->transform.LossyScale();
        // A line is characterSize * fontSize / 10 world units tall.
        float h = tm->characterSize * float(tm->fontSize) / 10.0f * float(tt->lines) * std::fabs(sc.y);
        float w =
            h * float(tt->width) / float(std::max(1, tt->height)) * std::fabs(sc.x / (sc.y != 0 ? sc.y : 1));
        if (!frustum.Sphere(pos, 0.5f * std::max(w, h) * 1.42f)) continue;
        uint32_t inst = PushInstance(Billboard(pos, right, up, fwd, w, h), tm->color, 1, -1, 0, 1, 0);
        gTransparent.push_back({viewDepth(pos), 0, uint32_t(MeshKind::QUAD), tt->id, 1, inst});
    }

    std::sort(gOpaque.begin(), gOpaque.end(), [](const Item& a, const Item& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.tex != b.tex) return a.tex < b.tex;
        if (a.depth != b.depth) return a.depth < b.depth;  // front to back: hidden pixels skip shading
        return a.instance < b.instance;
    });
    std::sort(gTransparent.begin(), gTransparent.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.instance < b.instance;
    });
    AppendBatches(gOpaque);
    AppendBatches(gTransparent);
    st.stats.meshes = int(gOpaque.size() + gTransparent.size());

    // Particles last, one batch per system in emission order.
    const size_t particleBatches = gBatches.size();
    pass.particleBatches = particleBatches;
    for (ParticleSystem* ps : gLists.particles) {
        if (!ps->IsActiveAndEnabled() || ps->alive <= 0) continue;
        const Mat4 world = ps->gameObject->transform.WorldMatrix();
        uint32_t first = uint32_t(gOrdered.size());
        const int count = std::min(ps->alive, ParticleSystem::kMaxParticles);
        for (int i = 0; i < count; ++i) {
            const auto& p = ps->particles[size_t(i)];
            Vec3 pos = ps->worldSpace ? p.position : world.TransformPoint(p.position);
            Instance in;
            Mat4 m = Billboard(pos, right, up, fwd, p.size, p.size);
            std::memcpy(in.model, m.m, sizeof in.model);
            SetColor(in.color, p.color);
            in.uv[0] = 1;
            in.uv[1] = 1;
            in.uv[2] = 0;
            in.uv[3] = 0;
            in.extra[0] = in.extra[1] = in.extra[2] = in.extra[3] = 0;
            gOrdered.push_back(in);
        }
        GLuint tex = ps->texture && ps->texture->id ? ps->texture->id : st.dotTex;
        gBatches.push_back({uint32_t(MeshKind::QUAD), tex, ps->additive ? 2u : 1u, first, uint32_t(count)});
        st.stats.particles += count;
    }

    // Trails: camera-facing ribbons in one stream, drawn between the transparent meshes and the
    // particles.
    const float now = float(Clock::time);
    for (TrailRenderer* tr : gLists.trails) {
        if (!tr->IsActiveAndEnabled()) continue;
        if (visibility) UpdateTrail(*tr, tr->gameObject->transform.Position(), now);
        BuildTrail(*tr, camPos);
    }
    return pass;
}

// Everything of the world pass but the instances' contents (their count and batching included).
uint64_t HashWorldLayout(uint64_t h, const WorldPass& pass) {
    h = HashBytes(h, pass.viewProj.m, sizeof pass.viewProj.m);
    h = HashBytes(h, gBatches.data(), gBatches.size() * sizeof(Batch));
    return HashBytes(h, gTrailVerts.data(), gTrailVerts.size() * sizeof(WorldVertex));
}

// Draws what the last BuildWorld gathered into the bound framebuffer's viewport `vp`.
void SubmitWorld(const WorldPass& pass, const Renderer::Viewport& vp, const GradientBackground* grad) {
    State& st = S();
    const Mat4& viewProj = pass.viewProj;
    const size_t particleBatches = pass.particleBatches;
    // Upload every instance of the frame at once.
    if (!gOrdered.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, st.instanceVbo);
        // The buffer grows (rarely) but is never re-made per frame: that would allocate in the driver.
        if (gOrdered.size() > st.instanceCapacity) {
            while (st.instanceCapacity < gOrdered.size()) st.instanceCapacity *= 2;
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(st.instanceCapacity * sizeof(Instance)), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(gOrdered.size() * sizeof(Instance)), gOrdered.data());
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // the left-handed world flips the winding seen on screen
    glCullFace(GL_BACK);
    uint32_t blend = UINT32_MAX;
    glUseProgram(st.meshProgram);
    glUniformMatrix4fv(st.meshViewProj, 1, GL_FALSE, viewProj.m);
    glUniform1i(st.meshTex, 0);
    glActiveTexture(GL_TEXTURE0);
    GLuint boundTex = 0, boundVao = 0;
    auto drawBatches = [&](size_t from, size_t to) {
        // The gradient and the trails bind vertex arrays of their own between these calls.
        boundVao = 0;
        if (from < to) {
            glUseProgram(st.meshProgram);
            glActiveTexture(GL_TEXTURE0);
        }
        for (size_t i = from; i < to; ++i) {
            const Batch& b = gBatches[i];
            if (b.count == 0) continue;  // all of it culled from a partial redraw
            SetBlend(b.blend, blend);
            if (b.tex != boundTex) {
                glBindTexture(GL_TEXTURE_2D, b.tex);
                boundTex = b.tex;
            }
            const Mesh& mesh = st.meshes[b.mesh];
            if (st.baseInstance) {
                // The instance attributes stay where the mesh's vertex array points them: no
                // vertex state to validate again per batch.
                if (mesh.vao != boundVao) glBindVertexArray(mesh.vao);
                boundVao = mesh.vao;
                glDrawElementsInstancedBaseInstance(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                                    GLsizei(b.count), b.first);
            } else {
                BindInstances(mesh, b.first);
                glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                        GLsizei(b.count));
            }
            ++st.stats.drawCalls;
        }
    };
    // Opaque meshes, then the gradient at the far plane so it only fills what they left
    // uncovered, then everything blended.
    size_t opaqueBatches = 0;
    while (opaqueBatches < particleBatches && gBatches[opaqueBatches].blend == 0) ++opaqueBatches;
    drawBatches(0, opaqueBatches);
    if (grad) {
        DrawGradient(*grad, vp);
        blend = UINT32_MAX;  // state changed under SetBlend
    }
    drawBatches(opaqueBatches, particleBatches);

    if (!gTrailVerts.empty()) {
        size_t quads = gTrailVerts.size() / 4;
        EnsureQuadIndices(quads);
        quads = std::min(quads, st.quadIndexCapacity);
        glBindVertexArray(st.worldVao);
        glBindBuffer(GL_ARRAY_BUFFER, st.worldVbo);
        if (gTrailVerts.size() > st.worldCapacity) {
            while (st.worldCapacity < gTrailVerts.size()) st.worldCapacity *= 2;
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(st.worldCapacity * sizeof(WorldVertex)), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(quads * 4 * sizeof(WorldVertex)), gTrailVerts.data());
        SetBlend(1, blend);
        glUseProgram(st.worldProgram);
        glUniformMatrix4fv(st.worldViewProj, 1, GL_FALSE, viewProj.m);
        glUniform1i(st.worldTex, 0);
        glBindTexture(GL_TEXTURE_2D, st.whiteTex);
        boundTex = st.whiteTex;
        glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
        ++st.stats.drawCalls;
    }
    drawBatches(particleBatches, gBatches.size());
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

// A camera with a render target draws into that texture, at the texture's size.
bool DrawIntoTarget(Camera* cam) {
    RenderTexture* rt = cam->targetTexture;
    if (!rt || !rt->fbo || rt->width <= 0 || rt->height <= 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, rt->width, rt->height);
    glDepthMask(GL_TRUE);
    GradientBackground* grad = cam->gameObject->GetComponent<GradientBackground>();
    if (grad && !grad->enabled) grad = nullptr;
    const Color& bg = cam->backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Renderer::Viewport vp{0, 0, rt->width, rt->height};
    SubmitWorld(BuildWorld(cam, vp, false), vp, grad);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++TextureGeneration();
    return true;
}

}  // namespace

namespace {

// A frame as PrepareFrame laid it out; SubmitFrame draws it.
struct FramePlan {
    int width = 0, height = 0;
    Renderer::Viewport vp{0, 0, 0, 0};
    Camera* cam = nullptr;
    GradientBackground* grad = nullptr;
    WorldPass world;
};
FramePlan gPlan;

// Everything of a frame but the drawing into the window: cameras with a target are drawn into
// their textures, the main camera's world and the UI are laid out (visibility and trails move).
void PrepareFrame(Scene& scene, int width, int height) {
    BeginTextFrame();
    State& st = S();
    Reserve();
    st.stats = RenderStats{};
    RefreshLists(scene);
    FramePlan& plan = gPlan;
    plan.width = width;
    plan.height = height;
    plan.vp = Renderer::LetterBox(width, height);
    st.viewport = plan.vp;

    plan.cam = nullptr;
    for (Camera* c : gLists.cameras) {
        if (c->IsActiveAndEnabled() && c->targetTexture) DrawIntoTarget(c);
        if (c->IsActiveAndEnabled() && !c->targetTexture && (!plan.cam || c->depth < plan.cam->depth))
            plan.cam = c;
    }
    plan.grad = plan.cam ? plan.cam->gameObject->GetComponent<GradientBackground>() : nullptr;
    if (plan.grad && !plan.grad->enabled) plan.grad = nullptr;
    gVisibility.clear();
    gOrdered.clear();
    gBatches.clear();
    gTrailVerts.clear();
    plan.world = WorldPass{};
    if (plan.cam) plan.world = BuildWorld(plan.cam, plan.vp, true);
    BuildUI(scene, plan.vp);
}

// The frame but its instances' and UI quads' contents: when only those moved, the frame can be
// redrawn inside the screen area they cover.
uint64_t HashLayout() {
    const FramePlan& plan = gPlan;
    uint64_t h = 1469598103934665603ull;
    const int32_t sizes[6] = {plan.width, plan.height, plan.vp.x, plan.vp.y, plan.vp.w, plan.vp.h};
    h = HashBytes(h, sizes, sizeof sizes);
    h = HashBytes(h, &TextureGeneration(), sizeof(uint64_t));
    if (plan.cam) {
        const Color& bg = plan.cam->backgroundColor;
        const float look[4] = {bg.r, bg.g, bg.b, bg.a};
        h = HashBytes(h, look, sizeof look);
        h = HashWorldLayout(h, plan.world);
    }
    if (plan.grad) {
        const GradientBackground& g = *plan.grad;
        const float look[7] = {g.top.r,
                               g.top.g,
                               g.top.b,
                               g.bottom.r,
                               g.bottom.g,
                               g.bottom.b,
                               g.mode == GradientMode::RADIAL ? 1.f : 0.f};
        h = HashBytes(h, look, sizeof look);
    }
    return HashUILayout(h);
}

uint64_t HashContents(uint64_t h) {
    return HashUIQuads(HashBytes(h, gOrdered.data(), gOrdered.size() * sizeof(Instance)));
}

// The window-pixel rectangle a mesh instance may cover: its bounding sphere's box projected.
// False when it reaches behind the camera (then only a full redraw is safe).
bool ScreenBounds(const Instance& in, float radius, const Mat4& viewProj, const Renderer::Viewport& vp,
                  ScreenRect& out) {
    Mat4 model;
    std::memcpy(model.m, in.model, sizeof model.m);
    const float r = radius * MaxAbsScale(model);
    const Vec3 c{in.model[12], in.model[13], in.model[14]};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    const float* m = viewProj.m;
    for (int k = 0; k < 8; ++k) {
        const Vec3 p{c.x + ((k & 1) ? r : -r), c.y + ((k & 2) ? r : -r), c.z + ((k & 4) ? r : -r)};
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (w < 1e-3f) return false;
        const float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
        const float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // Two pixels of margin for antialiased and filtered edges.
    out.x0 = std::max(vp.x, int(std::floor(float(vp.x) + (x0 * 0.5f + 0.5f) * float(vp.w))) - 2);
    out.x1 = std::min(vp.x + vp.w, int(std::ceil(float(vp.x) + (x1 * 0.5f + 0.5f) * float(vp.w))) + 2);
    out.y0 = std::max(vp.y, int(std::floor(float(vp.y) + (y0 * 0.5f + 0.5f) * float(vp.h))) - 2);
    out.y1 = std::min(vp.y + vp.h, int(std::ceil(float(vp.y) + (y1 * 0.5f + 0.5f) * float(vp.h))) + 2);
    return true;
}

// The area where this frame differs from the shown one, when only instances and UI quads moved
// within a part of the screen. False when a full redraw is wanted (or cheaper).
bool DirtyArea(ScreenRect& dirty) {
    if (!gShown.valid || gShown.instances.size() != gOrdered.size()) return false;
    const State& st = S();
    const Renderer::Viewport& vp = gPlan.vp;
    const Mat4& viewProj = gPlan.world.viewProj;
    dirty = {vp.x + vp.w, vp.y + vp.h, vp.x, vp.y};
    for (const Batch& b : gBatches) {
        const float radius = st.meshes[b.mesh].boundRadius;
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            if (std::memcmp(&gShown.instances[i], &gOrdered[i], sizeof(Instance)) == 0) continue;
            ScreenRect before, after;
            if (!ScreenBounds(gShown.instances[i], radius, viewProj, vp, before) ||
                !ScreenBounds(gOrdered[i], radius, viewProj, vp, after))
                return false;
            for (const ScreenRect& r : {before, after}) {
                if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;  // off the view
                dirty.x0 = std::min(dirty.x0, r.x0);
                dirty.y0 = std::min(dirty.y0, r.y0);
                dirty.x1 = std::max(dirty.x1, r.x1);
                dirty.y1 = std::max(dirty.y1, r.y1);
            }
        }
    }
    if (!AddUIDirty(vp, dirty)) return false;
    if (dirty.x1 <= dirty.x0 || dirty.y1 <= dirty.y0) return false;
    // Past half the view a full frame costs about the same.
    return long(dirty.x1 - dirty.x0) * long(dirty.y1 - dirty.y0) * 2 < long(vp.w) * long(vp.h);
}

// A partial redraw draws only the instances that reach the dirty area, in the same order (so the
// pixels there come out as in a full frame). Swaps the culled lists in; call again to swap back.
void SwapInCulled(const ScreenRect& clip) {
    gCulled.clear();
    gCulledBatches.assign(gBatches.begin(), gBatches.end());
    const State& st = S();
    for (Batch& b : gCulledBatches) {
        const float radius = st.meshes[b.mesh].boundRadius;
        const uint32_t first = uint32_t(gCulled.size());
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            ScreenRect r;
            if (ScreenBounds(gOrdered[i], radius, gPlan.world.viewProj, gPlan.vp, r) &&
                (r.x1 <= clip.x0 || r.x0 >= clip.x1 || r.y1 <= clip.y0 || r.y0 >= clip.y1))
                continue;
            gCulled.push_back(gOrdered[i]);
        }
        b.first = first;
        b.count = uint32_t(gCulled.size()) - first;
    }
    gOrdered.swap(gCulled);
    gBatches.swap(gCulledBatches);
}
void SwapBackCulled() {
    gOrdered.swap(gCulled);
    gBatches.swap(gCulledBatches);
}

void Remember(uint64_t layout) {
    gShown.valid = true;
    gShown.layout = layout;
    gShown.instances.assign(gOrdered.begin(), gOrdered.end());
    RememberUI();
}

void SubmitFrame() {
    const FramePlan& plan = gPlan;
    const Renderer::Viewport& vp = plan.vp;
    // The sky first, from its image: one unfiltered texel per pixel costs less than the
    // gradient's arithmetic, even where the opaque meshes then cover it (drawn after them with
    // the depth test, the image measured slower than drawn first without it).
    const bool sky =
        plan.cam && plan.grad && gUseSkyImage && PrepareSkyImage(*plan.grad, plan.width, plan.height, vp);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (FrameClip())
        ScissorWithinFrame(0, 0, plan.width, plan.height);
    else
        glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, plan.width, plan.height);
    if (sky) DrawSkyImage();
    glDepthMask(GL_TRUE);
    bool bars = vp.w != plan.width || vp.h != plan.height;
    if (!sky && (bars || !plan.cam)) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!sky && bars && plan.grad) {
        // The gradient carries on past the portrait view, so a wide window shows it at the sides.
        glDisable(GL_DEPTH_TEST);
        DrawGradient(*plan.grad, vp);
        glDepthMask(GL_TRUE);
    }
    glViewport(vp.x, vp.y, vp.w, vp.h);
    ScissorWithinFrame(vp.x, vp.y, vp.w, vp.h);

    if (plan.cam) {
        const Color& bg = plan.cam->backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1);
        // The gradient covers the whole view, so only depth needs clearing under it.
        glClear(plan.grad ? GL_DEPTH_BUFFER_BIT : (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        SubmitWorld(plan.world, vp, sky ? nullptr : plan.grad);
    }
    SubmitUI(vp);
    glDisable(GL_SCISSOR_TEST);
}

// Hooks run after the frame: they may change the scene freely.
void SendVisibility() {
    for (const VisibilityChange& v : gVisibility) {
        // By index: a hook may add components to its own object.
        for (size_t i = 0; i < v.object->Components().size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(v.object->Components()[i].get());
            if (!b || !b->enabled || !b->awoken) continue;
            if (v.visible)
                b->OnBecameVisible();
            else
                b->OnBecameInvisible();
        }
    }
    gVisibility.clear();
}

}  // namespace

namespace render {
void ReserveScenePass() {
    Reserve();
}
void UseSkyImage(bool on) {
    gUseSkyImage = on;
}
}  // namespace render

void Renderer::Render(Scene& scene, int width, int height) {
    if (!S().ready || width <= 0 || height <= 0) return;
    PrepareFrame(scene, width, height);
    SubmitFrame();
    gShown.valid = false;  // not a frame RenderIfChanged knows the window shows
    SendVisibility();
}

bool Renderer::RenderIfChanged(Scene& scene, int width, int height, RedrawPolicy& policy, double now,
                               bool forced) {
    State& st = S();
    if (!st.ready || width <= 0 || height <= 0) return false;
    PrepareFrame(scene, width, height);
    const uint64_t layout = HashLayout();
    const bool draw = policy.ShouldDraw(HashContents(layout), now, forced);
    if (draw) {
        // Where the window keeps its pixels between frames (software GL), a frame in which only a
        // few meshes moved is redrawn inside the area they cover, before and after.
        ScreenRect dirty;
        const bool partial =
            st.keepsFrame && !forced && gShown.valid && gShown.layout == layout && DirtyArea(dirty);
        st.stats.partial = partial;
        if (partial) {
            st.stats.dirtyX = dirty.x0;
            st.stats.dirtyY = dirty.y0;
            st.stats.dirtyW = dirty.x1 - dirty.x0;
            st.stats.dirtyH = dirty.y1 - dirty.y0;
            SetFrameClip(&dirty);
            SwapInCulled(dirty);
        }
        SubmitFrame();
        if (partial) {
            SwapBackCulled();
            SetFrameClip(nullptr);
        }
        Remember(layout);
    }
    SendVisibility();
    return draw;
}

bool Renderer::RenderCamera(Scene& scene, Camera* camera) {
    if (!S().ready || !camera || !camera->gameObject) return false;
    Reserve();
    RefreshLists(scene);
    return DrawIntoTarget(camera);
}

bool Renderer::ReadRenderTexture(const RenderTexture* target, std::vector<uint8_t>& rgb) {
    if (!S().ready || !target || !target->fbo || target->width <= 0 || target->height <= 0) return false;
    const int w = target->width, h = target->height;
    const size_t row = size_t(w) * 3;
    rgb.resize(row * size_t(h));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) return false;
    for (int y = 0; y < h / 2; ++y) {  // GL's rows come bottom first
        uint8_t* top = rgb.data() + size_t(y) * row;
        std::swap_ranges(top, top + row, rgb.data() + size_t(h - 1 - y) * row);
    }
    return true;
}

}  // namespace engine
