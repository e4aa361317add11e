#pragma once
// Shared state of the renderer's translation units (scene pass, UI pass, text cache). Not part of
// the engine's public interface.
#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "engine/Types.h"

namespace engine {
class Scene;

// A built-in mesh on the GPU (the type the components header declares).
struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    float boundRadius = 0.87f;  // bounding sphere radius at unit scale
};

namespace render {

// One instance of the lit/unlit world shader: model matrix, colour, uv scale/offset, extras
// (x: lighting amount 0..1; a halo's yz: its strength's slope across the quad, w: its strength).
struct Instance {
    float model[16];
    float color[4];
    float uv[4];
    float extra[4];
};

// A vertex of the dynamic world stream (trails, particles, billboards) and of the UI stream.
struct WorldVertex {
    float pos[3];
    float uv[2];
    float color[4];
};
struct UIVertex {
    float pos[2];  // pixels, origin bottom-left of the window
    float uv[2];
    float color[4];
    float local[2];   // 0..1 across the rectangle
    float size[2];    // rectangle size in pixels (rounded corners)
    float params[4];  // x: fill method (-1 none, 2 radial), y: fill amount, z: corner radius px
};

// Coarser meshes the scene pass draws in place of a small sphere or a cylinder that covers only
// a few pixels (indices into State::meshes past the MeshKinds).
constexpr uint32_t kTinySphere = 7, kCoarseCylinder = 8;

struct State {
    bool ready = false;
    GLuint meshProgram = 0, worldProgram = 0, uiProgram = 0, gradientProgram = 0, blitProgram = 0;
    GLint meshViewProj = -1, meshTex = -1;
    GLint worldViewProj = -1, worldTex = -1;
    GLint uiScreen = -1, uiTex = -1;
    GLint gradTop = -1, gradBottom = -1, gradMode = -1, gradViewport = -1;
    GLint blitTex = -1;
    // The camera's gradient drawn once at the window's size (the sky image), and what for.
    GLuint skyFbo = 0, skyImage = 0;
    int skyWidth = 0, skyHeight = 0;
    bool skyValid = false;
    float skyKey[11] = {};
    // By MeshKind (HALO's holds only its bounds: halos draw the quad), then the coarser stand-ins
    // for meshes that cover few pixels.
    Mesh meshes[9];
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;  // in instances
    GLuint worldVao = 0, worldVbo = 0;
    size_t worldCapacity = 0;  // in vertices
    GLuint uiVao = 0, uiVbo = 0, quadIbo = 0;
    size_t uiCapacity = 0;         // in vertices
    size_t quadIndexCapacity = 0;  // quads covered by quadIbo
    GLuint emptyVao = 0;           // full-screen triangle from gl_VertexID
    GLuint whiteTex = 0, dotTex = 0, referenceTex = 0, haloTex = 0;
    RenderStats stats;
    // The default framebuffer keeps its pixels after a swap (software GL: the swap copies out),
    // so a frame may redraw only a part of it.
    bool keepsFrame = false;
    // glDrawElementsInstancedBaseInstance is there (GL 4.2 or ARB_base_instance).
    bool baseInstance = false;
    Renderer::Viewport viewport{0, 0, 0, 0};
};

State& S();

// A rectangle of window pixels, GL's way up (origin bottom-left), ends exclusive.
struct ScreenRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// While set, every scissor the frame uses stays inside `clip` (a partial redraw); null: none.
void SetFrameClip(const ScreenRect* clip);
const ScreenRect* FrameClip();
// glScissor of the rectangle within the frame clip, scissor test on.
void ScissorWithinFrame(int x, int y, int w, int h);

GLuint CompileProgram(const char* name, const char* vs, const char* fs);
// One triangle over the whole viewport textured with `tex` (uv 0..1 across it, unit 0), through
// the blit program; depth, blending and culling as the caller set them. Leaves the empty vertex
// array bound.
void DrawFullScreenTexture(GLuint tex);
// Whether the window's frames take the sky from its image (the default) or shade the gradient
// behind the opaque meshes every frame; both give the same pixels.
void UseSkyImage(bool on);
// Makes sure the shared quad index buffer (0,1,2, 2,3,0 per quad) covers `quads` quads.
void EnsureQuadIndices(size_t quads);
inline GLuint TexOrWhite(const Texture* t) {
    return t && t->id ? t->id : S().whiteTex;
}

// Makes the scene pass's per-frame lists at their working size (when the renderer starts, so no
// frame drawn later has to).
void ReserveScenePass();
// Uploads the built-in meshes into State::meshes (RendererMeshes.cpp); the instance buffer must
// exist first, the meshes' instance attributes point into it.
void UploadBuiltInMeshes();
// Points the bound vertex array's instance attributes at the instance buffer from instance `first`.
void PointInstanceAttributes(uint32_t first);

// A running 64-bit hash of a frame's draw data, eight bytes at a time (what decides whether a
// frame differs from the one on screen; not a cryptographic hash).
inline uint64_t HashBytes(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h ^ bytes;
}

// UI pass (RendererUI.cpp): BuildUI lays out the quads (and makes text textures it lacks),
// SubmitUI draws what the last BuildUI made.
bool InitUI();
void ShutdownUI();
void BuildUI(Scene& scene, const Renderer::Viewport& vp);
// Whether BuildUI regroups quads by texture and clip where that leaves the pixels alone (the
// default) or draws them in a new batch at each change; both give the same pixels.
void GroupUIQuads(bool on);
void SubmitUI(const Renderer::Viewport& vp);
// The UI's quad count and batching; its quads' contents apart, so that moving quads can be
// redrawn in part.
uint64_t HashUILayout(uint64_t h);
uint64_t HashUIQuads(uint64_t h);
// Keeps the quads as the window now shows them.
void RememberUI();
// Grows `dirty` by every quad that differs from the shown one (before and after); false when the
// quads no longer pair up.
bool AddUIDirty(const Renderer::Viewport& vp, ScreenRect& dirty);
// Bumped whenever the pixels behind a texture name may have changed (uploads, deletes, render
// targets drawn): a frame drawing the same names is then still a different frame.
uint64_t& TextureGeneration();

// Text textures (RendererText.cpp): white glyphs on transparent, tinted when drawn.
struct TextTexture {
    GLuint id = 0;
    int width = 0, height = 0;  // pixels
    int lines = 1;
};
bool InitText();
void ShutdownText();
// Whether texts and glyph atlases made from now on keep one channel (the default: their coverage,
// sampled as white with that alpha) or four; both draw the same pixels.
void UseOneChannelText(bool on);
// The cached texture of `text` at `pixelSize`; renders it only when not cached. Null for an
// empty text or when the fonts are missing.
// face: 0 regular, 1 bold, 2 the rounded display face (bold when it is not installed).
const TextTexture* GetText(const std::string& text, int pixelSize, int face, int align);
// A single line of digits and number signs drawn glyph by glyph from a shared atlas (no texture of
// its own): quads in pixels from the left edge, all the run's height. False when the text holds
// anything else (it then goes through GetText).
struct GlyphRun {
    static constexpr size_t kMaxGlyphs = 24;
    struct Quad {
        int x = 0, w = 0;
        float u0 = 0, u1 = 0;
    };
    GLuint tex = 0;
    int width = 0, height = 0;
    int count = 0;
    Quad quads[kMaxGlyphs];
};
bool GetGlyphRun(const std::string& text, int pixelSize, int face, GlyphRun& run);
// The pixel size of a text as GetText would draw it, from the font's metrics (needs no GL).
Vec2 MeasureText(const std::string& text, int pixelSize, int face);
int TextCacheSize();
size_t TextCacheBytes();
// A frame starts: the texts it draws from here on are not evicted before it is drawn.
void BeginTextFrame();

}  // namespace render
}  // namespace engine
