// Renderer set-up, textures, render targets, read-back and the reference frame. The built-in
// meshes live in RendererMeshes.cpp, the scene pass in RendererScene.cpp, the UI pass in
// RendererUI.cpp, text in RendererText.cpp.
#include "engine/Renderer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/RendererInternal.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace render {

// Built on first use and shared by the free functions here and the Renderer methods. Shutdown puts
// a fresh State in its place, so references stay valid but handles read before it do not.
State& S() {
    static State state;
    return state;
}

namespace {
bool gClipOn = false;
// Holds a meaningful rectangle only while gClipOn is true.
ScreenRect gClip;
}  // namespace

// The rectangle is copied, so the caller's need not outlive the call; null turns the clip off.
void SetFrameClip(const ScreenRect* clip) {
    gClipOn = clip != nullptr;
    if (clip) gClip = *clip;
}
const ScreenRect* FrameClip() {
    return gClipOn ? &gClip : nullptr;
}
// Sets the scissor to the overlap of the given box and the frame clip, and leaves the scissor test
// enabled for the caller to turn off.
void ScissorWithinFrame(int x, int y, int w, int h) {
    if (gClipOn) {
        // Works on edges, not sizes: x -10 with width 50 against a clip from 0 to 30 gives x 0 and
        // width 30. Boxes that do not meet get size 0, which draws nothing, where a negative size
        // would be a GL error.
        const int x0 = std::max(x, gClip.x0), y0 = std::max(y, gClip.y0);
        const int x1 = std::min(x + w, gClip.x1), y1 = std::min(y + h, gClip.y1);
        x = x0;
        y = y0;
        w = std::max(0, x1 - x0);
        h = std::max(0, y1 - y0);
    }
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
}

// Goes up when a texture gets pixels, is updated, is deleted, or takes over a render target's
// colour. Comparing it with a remembered value tells whether texture contents or ids may have
// changed since.
uint64_t& TextureGeneration() {
    static uint64_t generation = 0;
    return generation;
}

namespace {

// Returns 0 after logging when the source does not compile, with the shader object already
// deleted, so the caller has nothing to clean up for it.
GLuint CompileShader(const char* name, GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("RENDER: [") + name + "] shader did not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// ---- shaders ------------------------------------------------------------------------------

const char* kMeshVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUV;
layout(location = 9) in vec4 iExtra;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    gl_Position = uViewProj * (iModel * vec4(aPos, 1.0));
    vec3 n = normalize(mat3(iModel) * aNormal);
    // Fake light from above, a little from the right and the front, so shapes read at an angle.
    float light = 0.78 + 0.22 * n.y + 0.05 * n.x - 0.05 * n.z;
    float l = mix(1.0, light, iExtra.x);
    // A halo (iExtra.w > 0) adds what both faces of a lit glowing sphere would: a strength that
    // runs linearly across the disc and may pass 1, where the rest goes into the colour (the
    // framebuffer clamps colour and alpha apart, so their product must still come out right).
    float t = iExtra.w * (1.0 + dot(iExtra.yz, aPos.xy));
    vColor = iExtra.w > 0.0 ? vec4(iColor.rgb * max(t, 1.0), min(t, 1.0)) : vec4(iColor.rgb * l, iColor.a);
    vUV = aUV * iUV.xy + iUV.zw;
}
)";
const char* kMeshFS = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

// Positions arrive in world space, so there is no model matrix. The attribute locations 0 to 2
// must match the pointers Init sets up for the world VAO.
const char* kWorldVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); vUV = aUV; vColor = aColor; }
)";
// Shared because both vertex shaders output vUV and vColor with the same types; renaming either
// one means changing the mesh and the world shader together.
const char* kWorldFS = kMeshFS;

// One oversized triangle made from the vertex number, with no vertex buffer: ids 0, 1 and 2 give p
// (0,0), (2,0) and (0,2), so the corners are (-1,-1), (3,-1) and (-1,3) and the visible square
// lies wholly inside.
const char* kGradientVS = R"(#version 330 core
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    // Just inside the far plane (exactly on it gets clipped): drawn after the opaque meshes,
    // the depth test leaves it only the pixels they did not cover.
    gl_Position = vec4(p * 2.0 - 1.0, 0.99999, 1.0);
}
)";
// gl_FragCoord counts window pixels, so uViewport must equal the viewport in force. In radial mode
// on a 1080 by 1920 view the side edges reach t = 540 / 960, about 0.56, and the corners clamp to
// 1.
const char* kGradientFS = R"(#version 330 core
uniform vec4 uTop;
uniform vec4 uBottom;
uniform int uMode;      // 0 vertical (top to bottom), 1 radial (centre to edge)
uniform vec4 uViewport; // x, y, w, h in pixels
out vec4 fragColor;
void main() {
    vec2 p = gl_FragCoord.xy - uViewport.xy;
    float t;
    if (uMode == 0) {
        t = clamp(p.y / uViewport.w, 0.0, 1.0);
        fragColor = mix(uBottom, uTop, t);
    } else {
        // Fitted to the screen height: the edge colour is reached half a height from the centre.
        t = clamp(length(p - uViewport.zw * 0.5) / (0.5 * uViewport.w), 0.0, 1.0);
        fragColor = mix(uTop, uBottom, t);
    }
}
)";

// vUV runs to 2 at the off-screen corners, which makes it cover exactly 0 to 1 over the visible
// part.
const char* kBlitVS = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kBlitFS = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV); }
)";

// Uploads the rows in the order given, without the flip CreateTexture does, and makes one level
// only. Neither filter used here reads mip levels, so one level is a complete texture.
GLuint MakeTexture2D(const uint8_t* rgba, int w, int h, bool linear, bool repeat) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return id;
}

// Callers hand pixels top row first (as image files store them); GL wants the bottom row first so
// that uv (0,0) is the bottom-left corner.
void FlipRows(const uint8_t* src, int w, int h, std::vector<uint8_t>& out) {
    // Widened to size_t before multiplying, so a large image does not overflow int. With three
    // rows, output row 0 comes from source row 2.
    size_t row = size_t(w) * 4;
    out.resize(row * size_t(h));
    for (int y = 0; y < h; ++y) std::memcpy(out.data() + size_t(y) * row, src + size_t(h - 1 - y) * row, row);
}

// A texture's flipped rows and its mip levels are made in buffers kept for the session (as large
// as the largest texture loaded), so loading one more texture asks the heap for nothing; their
// pages go back to the system once the texture is uploaded.
std::vector<uint8_t> gFlipped, gMipA, gMipB;

// Call it only after the pixels have been handed to GL, which copies them during the upload call:
// the buffers keep their size, but their contents are lost.
void ReleaseUploadBuffers() {
    Renderer::ReleaseScratchPages(gFlipped);
    Renderer::ReleaseScratchPages(gMipA);
    Renderer::ReleaseScratchPages(gMipB);
}

// Texture records are taken from blocks kept for the session and given back on destruction;
// each record keeps its path's room when it is used again.
class TextureRecords {
public:
    // The record comes with id 0, zero sizes and an empty path, either fresh from Grow or reset by
    // Give, so the caller fills in what it needs.
    Texture* Take() {
        if (free_.empty()) Grow();
        Texture* t = free_.back();
        free_.pop_back();
        return t;
    }
    // Does not touch GL: the texture object must be deleted beforehand, since its id is forgotten
    // here. A record goes back once per Take, or it would sit in the list twice and be handed to
    // two owners.
    void Give(Texture* t) {
        t->id = 0;
        t->width = t->height = 0;
        t->path.clear();
        free_.push_back(t);
    }

private:
    static constexpr size_t kBlock = 256;
    // Adds a whole block at a time. The records live in separately allocated arrays, so pointers
    // already handed out stay valid when blocks_ itself grows.
    void Grow() {
        blocks_.push_back(std::make_unique<Texture[]>(kBlock));
        // Room for each record that exists, so Give never has to allocate.
        free_.reserve(blocks_.size() * kBlock);
        // Pushed last to first, because Take pops from the back and so hands out index 0 of the
        // block first.
        for (size_t i = kBlock; i-- > 0;) {
            blocks_.back()[i].path.reserve(48);
            free_.push_back(&blocks_.back()[i]);
        }
    }
    std::vector<std::unique_ptr<Texture[]>> blocks_;
    std::vector<Texture*> free_;
};
// Never destroyed: a texture may be given back from another file's static destructor at exit.
TextureRecords& Records() {
    static auto* records = new TextureRecords();
    return *records;
}

// Box-filtered mip chain on the CPU: the driver's mipmap generation is very slow on llvmpipe.
void UploadWithMips(const std::vector<uint8_t>& base, int w, int h) {
    // Works on the texture bound to GL_TEXTURE_2D and relies on the caller for the binding and
    // unpack alignment.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, base.data());
    const std::vector<uint8_t>* from = &base;
    // The two buffers take turns: level 1 is read from base and written to gMipB, level 2 is read
    // from gMipB and written to gMipA, and so on. base must be neither of them, or a level would
    // overwrite its own source.
    std::vector<uint8_t>* cur = &gMipA;
    std::vector<uint8_t>* next = &gMipB;
    int level = 0;
    while (w > 1 || h > 1) {
        // Halves rounding down, but not below 1, which are the sizes GL demands for a complete
        // chain: 5x2 becomes 2x1, then 1x1.
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        const std::vector<uint8_t>& src = *from;
        next->assign(size_t(nw) * nh * 4, 0);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c) {
                    // The clamp matters once one side is down to 1 texel: both samples then fall
                    // on the same texel, which counts twice, and dividing by 4 still gives the
                    // right average.
                    int x0 = std::min(w - 1, x * 2), x1 = std::min(w - 1, x * 2 + 1);
                    int y0 = std::min(h - 1, y * 2), y1 = std::min(h - 1, y * 2 + 1);
                    // Four bytes add up to at most 1020, and the + 2 below rounds to nearest: 10,
                    // 11, 11 and 11 sum to 43, and 45 / 4 gives 11.
                    int s = src[(size_t(y0) * w + x0) * 4 + c] + src[(size_t(y0) * w + x1) * 4 + c] +
                            src[(size_t(y1) * w + x0) * 4 + c] + src[(size_t(y1) * w + x1) * 4 + c];
                    (*next)[(size_t(y) * nw + x) * 4 + c] = uint8_t((s + 2) / 4);
                }
        std::swap(cur, next);
        from = cur;
        w = nw;
        h = nh;
        glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, cur->data());
    }
    // Besides limiting sampling to the levels made, this is the value UpdateTexture reads back to
    // tell a mipmapped texture from a plain one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
}

}  // namespace

// Returns 0 after logging on failure, with its shaders and program deleted. Both stages are
// compiled before either is checked, so one run reports the errors of both.
GLuint CompileProgram(const char* name, const char* vs, const char* fs) {
    GLuint v = CompileShader(name, GL_VERTEX_SHADER, vs);
    GLuint f = CompileShader(name, GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Detached as well as deleted: a shader still attached keeps its compiled IR for the
    // program's whole life.
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string("RENDER: [") + name + "] program did not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Fills the current viewport under whatever blend and depth state is set. The program, the texture
// and the empty VAO stay bound afterwards, so callers unbind the VAO themselves.
void DrawFullScreenTexture(GLuint tex) {
    State& st = S();
    glUseProgram(st.blitProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glUniform1i(st.blitTex, 0);
    glBindVertexArray(st.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Makes the shared index buffer cover at least this many quads, up to the 16-bit cap; a larger
// batch has to be split by the caller. It only grows, and it leaves no VAO bound when it does.
void EnsureQuadIndices(size_t quads) {
    State& st = S();
    if (quads <= st.quadIndexCapacity) return;
    // At least doubles, so slowly rising requests do not rebuild the buffer each time: capacity
    // 100 and a request for 101 give 200.
    size_t cap = std::max<size_t>(quads, st.quadIndexCapacity * 2);
    // 16383 quads use vertices 0 to 65531, which fit in uint16_t.
    cap = std::min<size_t>(cap, 16383);  // 16-bit indices
    std::vector<uint16_t> idx(cap * 6);
    for (size_t q = 0; q < cap; ++q) {
        // Corners are expected in order around the quad, split along the diagonal from first to
        // third: quad 1 gets 4, 5, 6 and 6, 7, 4.
        uint16_t b = uint16_t(q * 4);
        uint16_t* o = &idx[q * 6];
        o[0] = b;
        o[1] = uint16_t(b + 1);
        o[2] = uint16_t(b + 2);
        o[3] = uint16_t(b + 2);
        o[4] = uint16_t(b + 3);
        o[5] = b;
    }
    if (!st.quadIbo) glGenBuffers(1, &st.quadIbo);
    // The element binding belongs to the bound VAO; bind none so no mesh VAO picks this buffer up.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, st.quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(),
                 GL_STATIC_DRAW);
    st.quadIndexCapacity = cap;
    // Re-attach to the VAOs that draw quads from it.
    if (st.uiVao) {
        glBindVertexArray(st.uiVao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, st.quadIbo);
    }
    if (st.worldVao) {
        glBindVertexArray(st.worldVao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, st.quadIbo);
    }
    glBindVertexArray(0);
}

}  // namespace render

using namespace render;

// Draws when forced, on the first call, when the content hash changed, or when the shown frame is
// refresh_ or more old. A true result is recorded as shown, so the caller must then really draw.
bool RedrawPolicy::ShouldDraw(uint64_t frameHash, double now, bool forced) {
    // The last test covers a clock that steps back: without it the age would be negative, and an
    // unchanged frame would not be refreshed until the clock caught up.
    const bool draw =
        forced || !drawnOnce_ || frameHash != shownHash_ || now - shownAt_ >= refresh_ || now < shownAt_;
    if (draw) {
        // Skipped frames leave these alone, so the age keeps counting from the last frame drawn
        // and the periodic refresh comes due.
        drawnOnce_ = true;
        shownHash_ = frameHash;
        shownAt_ = now;
    }
    return draw;
}

// Needs a current GL context, and returns true at once when already set up. ready is set at the
// very end, so after a failure the methods that test it keep away from GL.
bool Renderer::Init() {
    State& st = S();
    if (st.ready) return true;
    // epoxy reports ten times the major version plus the minor, so 33 means 3.3.
    if (!epoxy_gl_version() || epoxy_gl_version() < 33) {
        Log::Error("RENDER: no OpenGL 3.3 context is current; rendering is off");
        return false;
    }
    st.meshProgram = CompileProgram("mesh", kMeshVS, kMeshFS);
    st.worldProgram = CompileProgram("world", kWorldVS, kWorldFS);
    st.gradientProgram = CompileProgram("gradient", kGradientVS, kGradientFS);
    st.blitProgram = CompileProgram("blit", kBlitVS, kBlitFS);
    if (!st.meshProgram || !st.worldProgram || !st.gradientProgram || !st.blitProgram) return false;
    st.meshViewProj = glGetUniformLocation(st.meshProgram, "uViewProj");
    st.meshTex = glGetUniformLocation(st.meshProgram, "uTex");
    st.worldViewProj = glGetUniformLocation(st.worldProgram, "uViewProj");
    st.worldTex = glGetUniformLocation(st.worldProgram, "uTex");
    st.gradTop = glGetUniformLocation(st.gradientProgram, "uTop");
    st.gradBottom = glGetUniformLocation(st.gradientProgram, "uBottom");
    st.gradMode = glGetUniformLocation(st.gradientProgram, "uMode");
    st.gradViewport = glGetUniformLocation(st.gradientProgram, "uViewport");
    st.blitTex = glGetUniformLocation(st.blitProgram, "uTex");

    glGenBuffers(1, &st.instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, st.instanceVbo);
    st.instanceCapacity = 1024;
    // Null data reserves the room without filling it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(st.instanceCapacity * sizeof(Instance)), nullptr,
                 GL_STREAM_DRAW);

    UploadBuiltInMeshes();

    // Dynamic world stream (trail ribbons).
    glGenVertexArrays(1, &st.worldVao);
    // The VAO records the attribute set-up below, and each pointer call captures the array buffer
    // bound at that moment, so worldVbo has to be bound first.
    glBindVertexArray(st.worldVao);
    glGenBuffers(1, &st.worldVbo);
    glBindBuffer(GL_ARRAY_BUFFER, st.worldVbo);
    st.worldCapacity = 4096;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(st.worldCapacity * sizeof(WorldVertex)), nullptr,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    // Locations 0, 1 and 2 are the ones kWorldVS declares; a change to WorldVertex or to that
    // shader must be matched here.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), (void*)offsetof(WorldVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), (void*)offsetof(WorldVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), (void*)offsetof(WorldVertex, color));
    glBindVertexArray(0);

    // Has no attributes: the core profile refuses to draw without a bound VAO, even when the
    // shader makes its own vertices.
    glGenVertexArrays(1, &st.emptyVao);

    // White times the vertex colour is the vertex colour, so an untextured draw can go through the
    // same shader as a textured one.
    const uint8_t white[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                  255, 255, 255, 255, 255, 255, 255, 255};
    st.whiteTex = MakeTexture2D(white, 2, 2, false, true);
    // Soft round dot for particles without a texture.
    {
        const int n = 32;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Samples at texel centres, mapping them to -0.97 to 0.97, so the dot is symmetric
                // and needs no row flip.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                // The clamp keeps the corners, farther than 1 from the centre, at zero; a negative
                // base would make pow return NaN.
                float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                uint8_t* p = &px[size_t(y * n + x) * 4];
                p[0] = p[1] = p[2] = 255;
                // The power below 1 lifts the falloff above a straight line: half way out, 0.5
                // becomes about 0.57, stored as 146.
                p[3] = uint8_t(std::pow(a, 0.8f) * 255);
            }
        st.dotTex = MakeTexture2D(px.data(), n, n, true, false);
    }
    // The halos' disc: full inside, a one-texel antialiased rim, clear outside (a sphere's
    // silhouette, not a blur).
    {
        const int n = 128;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = float(x) + 0.5f - n * 0.5f, dy = float(y) + 0.5f - n * 0.5f;
                // The radius is 64 texels: a distance of 63.5 gives 1, 64 gives 0.5 and 64.5 gives
                // 0, so the whole edge lies within one texel.
                const float a = std::clamp(n * 0.5f - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
                uint8_t* p = &px[size_t(y * n + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(std::lround(a * 255));
            }
        st.haloTex = MakeTexture2D(px.data(), n, n, true, false);
    }
    // The reference frame's texture: a soft checker, so it is a real textured draw.
    {
        const int n = 256;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                uint8_t* p = &px[size_t(y * n + x) * 4];
                // Squares of 32 texels, coloured by the parity of column plus row: texel (40, 0)
                // is in square 1 + 0 and so is on.
                bool on = ((x / 32) + (y / 32)) & 1;
                p[0] = on ? 220 : 90;
                p[1] = on ? 200 : 110;
                p[2] = on ? 240 : 160;
                p[3] = 255;
            }
        st.referenceTex = MakeTexture2D(px.data(), n, n, true, true);
    }

    if (!InitUI()) return false;
    // Every program is linked by now: the compiler's state (Mesa keeps its built-in function
    // library parsed) is not needed while drawing, and a program made later brings it back.
    glReleaseShaderCompiler();
    ReserveScenePass();
    InitText();  // missing fonts only turn text off
    // llvmpipe and softpipe draw into memory of their own and copy it out on a swap: what a
    // frame leaves there is still there for the next one.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, hence the test before the searches.
    st.keepsFrame = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
    // Base instance is core from 4.2 and an extension before that.
    st.baseInstance = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
    st.ready = true;
    return true;
}

// When the renderer is ready, the GL context must still be current. Textures destroyed later only
// give back their records, because DestroyTexture then finds ready false.
void Renderer::Shutdown() {
    State& st = S();
    // Text measuring opens fonts without a context too (headless layouts): close them either way.
    ShutdownText();
    if (!st.ready) return;
    ShutdownUI();
    for (auto& m : st.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        m = Mesh{};
    }
    // GL ignores the name 0 when deleting, so entries that were never made, such as an unused
    // quadIbo, need no test.
    GLuint bufs[] = {st.instanceVbo, st.worldVbo, st.quadIbo};
    glDeleteBuffers(3, bufs);
    GLuint vaos[] = {st.worldVao, st.emptyVao};
    glDeleteVertexArrays(2, vaos);
    if (st.skyFbo) glDeleteFramebuffers(1, &st.skyFbo);
    GLuint texs[] = {st.whiteTex, st.dotTex, st.referenceTex, st.haloTex, st.skyImage};
    glDeleteTextures(5, texs);
    for (GLuint p : {st.meshProgram, st.worldProgram, st.gradientProgram, st.blitProgram}) glDeleteProgram(p);
    // Clears the handles and capacities along with ready, so a later Init starts from nothing and
    // EnsureQuadIndices makes its buffer anew.
    st = State{};
}

bool Renderer::Ready() {
    return S().ready;
}

const RenderStats& Renderer::Stats() {
    return S().stats;
}

// The largest centred view with the design's proportions. A 1080x1920 design in a 1920x1080 window
// scales by 0.5625, giving 608x1080 at x 656, with bars left and right. An empty window gives an
// all-zero viewport.
Renderer::Viewport Renderer::LetterBox(int width, int height) {
    if (width <= 0 || height <= 0) return {0, 0, 0, 0};
    const Vec2 design = DesignResolution();
    float s = std::min(width / design.x, height / design.y);
    // The lower of the two guards against rounding up past the window's edge.
    int w = std::min(width, int(std::lround(design.x * s)));
    int h = std::min(height, int(std::lround(design.y * s)));
    return {(width - w) / 2, (height - h) / 2, w, h};
}

int Renderer::TextCacheSize() {
    return render::TextCacheSize();
}
size_t Renderer::TextCacheBytes() {
    return render::TextCacheBytes();
}

// Allows two bytes per window pixel between the two limits: 360x640 gives 460800 bytes, while
// 1080x1920 would need 4147200 and is held to 2 MiB.
size_t Renderer::TextCacheBudget(int width, int height) {
    // Text textures keep one byte a texel.
    constexpr size_t kLeast = size_t(256) << 10, kMost = size_t(2) << 20;
    // With no usable window size the upper limit applies.
    if (width <= 0 || height <= 0) return kMost;
    return std::clamp(size_t(width) * size_t(height) * 2, kLeast, kMost);
}

size_t Renderer::TextCacheBudget() {
    return TextCacheBudget(Window::Width(), Window::Height());
}

Vec2 Renderer::MeasureText(const std::string& text, int fontSize, bool bold, bool display) {
    // The style number is 0 for plain, 1 for bold and 2 for display; display wins when both flags
    // are set.
    return render::MeasureText(text, fontSize, display ? 2 : (bold ? 1 : 0));
}

namespace {
// The two benchmark frames start alike: the whole window cleared, the letter-boxed view set, no
// depth test or blending.
void BeginBenchFrame(int width, int height, const Renderer::Viewport& vp) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glClear obeys the scissor but not the viewport, so with the test off the letter-box bars are
    // cleared as well.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(vp.x, vp.y, vp.w, vp.h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}
}  // namespace

// A fixed workload of one textured full-view draw, independent of any scene. It replaces the
// statistics of the previous frame.
void Renderer::RenderReferenceFrame(int width, int height) {
    State& st = S();
    if (!st.ready) return;
    st.stats = RenderStats{};
    Viewport vp = LetterBox(width, height);
    BeginBenchFrame(width, height, vp);
    DrawFullScreenTexture(st.referenceTex);
    glBindVertexArray(0);
    st.stats.drawCalls = 1;
}

void Renderer::RenderFloorFrame(int width, int height) {
    State& st = S();
    if (!st.ready) return;
    st.stats = RenderStats{};
    // The run's gradient pass (a full-screen fill) and a blended layer over half the view: the
    // least any run frame draws.
    const Viewport vp = LetterBox(width, height);
    BeginBenchFrame(width, height, vp);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(st.gradientProgram);
    glUniform4f(st.gradTop, 0.6f, 0.3f, 0.8f, 1);
    glUniform4f(st.gradBottom, 0.3f, 0.1f, 0.5f, 1);
    // Mode 1 is the radial gradient, which computes a distance for each pixel.
    glUniform1i(st.gradMode, 1);
    // Must repeat the viewport set by BeginBenchFrame, since the shader subtracts its origin from
    // window coordinates.
    glUniform4f(st.gradViewport, float(vp.x), float(vp.y), float(vp.w), float(vp.h));
    glBindVertexArray(st.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_BLEND);
    // The checker's alpha is 1, so the result equals the source, yet blending stays enabled for
    // each pixel covered. Alpha has its own factors so that it builds up as coverage instead of
    // being multiplied by itself.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The full-screen triangle follows the viewport, so halving the height confines it to the
    // lower half of the view.
    glViewport(vp.x, vp.y, vp.w, vp.h / 2);
    DrawFullScreenTexture(st.referenceTex);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    st.stats.drawCalls = 2;
}

// Expects width * height * 4 bytes, top row first and without padding. The result is never null
// and belongs to the caller until DestroyTexture.
Texture* Renderer::CreateTexture(const uint8_t* rgba, int width, int height, bool mipmaps,
                                 const std::string& path) {
    Texture* t = Records().Take();
    t->width = width;
    t->height = height;
    t->path.assign(path);
    // Without a renderer or usable pixels the record still carries its size and path, with id 0
    // marking that no GL texture stands behind it.
    if (!S().ready || !rgba || width <= 0 || height <= 0) return t;
    ++render::TextureGeneration();
    std::vector<uint8_t>& flipped = gFlipped;
    FlipRows(rgba, width, height, flipped);
    glGenTextures(1, &t->id);
    glBindTexture(GL_TEXTURE_2D, t->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (mipmaps) {
        UploadWithMips(flipped, width, height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        GL_LINEAR_MIPMAP_NEAREST);  // trilinear costs a lot on llvmpipe
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        // Marks the texture as having no mip levels, which UpdateTexture relies on to choose its
        // upload path.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    ReleaseUploadBuffers();
    return t;
}

// Replaces the pixels under the same id, so holders of the Texture need not be told, and the
// filters and wrapping stay as they were made.
void Renderer::UpdateTexture(Texture* t, const uint8_t* rgba, int width, int height) {
    if (!t || !rgba || width <= 0 || height <= 0) return;
    // A record without a GL texture only takes the new size; no texture is created for it here.
    if (!S().ready || !t->id) {
        t->width = width;
        t->height = height;
        return;
    }
    ++render::TextureGeneration();
    GLint maxLevel = 0;
    glBindTexture(GL_TEXTURE_2D, t->id);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    std::vector<uint8_t>& flipped = gFlipped;
    FlipRows(rgba, width, height, flipped);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (maxLevel > 0) {
        // Respecifies all levels for the new size and resets the maximum: going from 8x8 to 4x4
        // lowers it from 3 to 2, so the old level 3 is no longer used.
        UploadWithMips(flipped, width, height);
    } else if (width == t->width && height == t->height) {
        // The same size writes into the existing storage; another size needs new storage, as
        // below.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    }
    t->width = width;
    t->height = height;
    ReleaseUploadBuffers();
}

// Returns the buffer's memory to the system while the vector keeps its address, size and capacity.
// The contents must be treated as lost.
void Renderer::ReleaseScratchPages(std::vector<uint8_t>& buffer) {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(buffer.data());
    // Rounds the start up and, below, the end down to page borders; the masks need a page size
    // that is a power of two. With 4096-byte pages, a buffer from 5000 to 15000 releases 8192 to
    // 12288.
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t end = (begin + buffer.capacity()) & ~(page - 1);
    // Only the pages wholly inside the buffer: the allocator's own words around it stay.
    if (!buffer.data() || end <= first) return;
    // On Linux the range stays mapped, and private heap pages read as zeros when next touched, so
    // the next FlipRows can write to them without reallocating.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

// Accepts null. The record goes back to the pool and may be handed out for another texture, so no
// pointer to it may be kept.
void Renderer::DestroyTexture(Texture* t) {
    if (!t) return;
    if (t->id && S().ready) {
        glDeleteTextures(1, &t->id);
        ++render::TextureGeneration();
    }
    Records().Give(t);
}

namespace {
int gRenderTextures = 0;  // made and not yet destroyed
}  // namespace

// Never returns null, and is counted even when no GL objects were made, so each result must go to
// DestroyRenderTexture or KeepRenderTextureColor.
RenderTexture* Renderer::CreateRenderTexture(int width, int height) {
    auto* rt = new RenderTexture();
    ++gRenderTextures;
    rt->width = width;
    rt->height = height;
    if (!S().ready || width <= 0 || height <= 0) return rt;
    glGenTextures(1, &rt->color);
    glBindTexture(GL_TEXTURE_2D, rt->color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default filter expects mip levels, and with a single level the texture would be
    // incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &rt->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, rt->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &rt->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, rt->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt->color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rt->depth);
    // An incomplete framebuffer is only logged; the target is still returned with its objects.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("RENDER: [render texture " + std::to_string(width) + "x" + std::to_string(height) +
                   "] framebuffer is incomplete");
    // Leaves the window's framebuffer bound, not whichever one was bound before the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return rt;
}

void Renderer::DestroyRenderTexture(RenderTexture* target) {
    if (!target) return;
    --gRenderTextures;
    // After Shutdown only the count and the struct are dealt with.
    if (S().ready) {
        if (target->fbo) glDeleteFramebuffers(1, &target->fbo);
        if (target->color) glDeleteTextures(1, &target->color);
        if (target->depth) glDeleteRenderbuffers(1, &target->depth);
    }
    delete target;
}

// Turns the target's colour image into an ordinary texture without copying pixels. The target is
// consumed in either case, also when the result is null because it had no colour or framebuffer.
Texture* Renderer::KeepRenderTextureColor(RenderTexture* target, const std::string& path) {
    if (!target) return nullptr;
    Texture* t = nullptr;
    if (S().ready && target->fbo && target->color) {
        // What the frame's blending left in alpha becomes one, as in a picture uploaded opaque.
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
        glDisable(GL_SCISSOR_TEST);
        // With only alpha writable, the clear leaves the picture alone: (200, 100, 50, 128)
        // becomes (200, 100, 50, 255). The mask must be opened again afterwards, or later draws
        // would write no colour.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (scissor) glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        t = Records().Take();
        t->id = target->color;
        t->width = target->width;
        t->height = target->height;
        t->path.assign(path);
        // Ownership has passed to the record; without this, DestroyRenderTexture below would
        // delete the texture being returned.
        target->color = 0;
        ++render::TextureGeneration();
        glBindTexture(GL_TEXTURE_2D, t->id);
        // From here on the sampling state matches a plain texture from CreateTexture, with repeat
        // in place of the target's edge clamp.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    DestroyRenderTexture(target);
    return t;
}

int Renderer::RenderTextureCount() {
    return gRenderTextures;
}

// Reads the window's framebuffer from its bottom-left corner and returns tightly packed RGBA, top
// row first, the order SavePNG and CreateTexture take.
bool Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
    if (!S().ready || width <= 0 || height <= 0) return false;
    size_t row = size_t(width) * 4;
    std::vector<uint8_t> raw(row * size_t(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // The caller's buffer is touched only once GL has reported no error, so a false result leaves
    // it unchanged.
    rgba.resize(raw.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + size_t(y) * row, raw.data() + size_t(height - 1 - y) * row, row);
    return true;
}

bool Renderer::SavePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // A buffer larger than the image is accepted and the excess ignored; the product is taken in
    // size_t so that it does not wrap at int.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        Log::Error("RENDER: [" + path + "] nothing to save: the pixel buffer is smaller than the image");
        return false;
    }
    // Encoded in memory first: the file writer of stb does not report a short write.
    std::vector<uint8_t> png;
    // stb hands over the encoded data through a plain function pointer, so the lambda captures
    // nothing and gets the vector through context.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    bool ok = stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) != 0;
    if (ok) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ok = f != nullptr;
        if (f) {
            ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
            // The call stands before && ok so that it runs even after a failed write; the same
            // order below makes sure the file gets closed.
            ok = std::fflush(f) == 0 && ok;
            ok = std::fclose(f) == 0 && ok;
        }
    }
    if (!ok) {
        Log::Error("RENDER: [" + path + "] could not write the PNG");
        return false;
    }
    return true;
}

void Renderer::Finish() {
    // Blocks until the GL commands issued so far have completed, so time measured after it
    // includes their execution.
    if (S().ready) glFinish();
}

// ---- camera matrices ----------------------------------------------------------------------

Mat4 Camera::ViewMatrix() const {
    // The world is left-handed (x right, y up, z forward); GL's eye space looks down -z.
    Mat4 w = gameObject ? gameObject->transform.WorldMatrix() : Mat4{};
    // Strips the object's scale from its three axes, so a scaled camera object does not shrink or
    // enlarge the view. An axis of almost no length is left as it is to avoid dividing by zero.
    for (int c = 0; c < 3; ++c) {
        float* col = &w.m[c * 4];
        float len = std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
        if (len > 1e-8f) {
            col[0] /= len;
            col[1] /= len;
            col[2] /= len;
        }
    }
    // The inverse of camera-to-world takes world points into the camera's space.
    Mat4 v = w.Inverse();
    // Negates the third row; the matrix is stored by columns, so that row sits at index 2 of each.
    // A point 5 units ahead goes from z 5 to z -5, where GL looks.
    for (int c = 0; c < 4; ++c) v.m[c * 4 + 2] = -v.m[c * 4 + 2];
    return v;
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // orthographicSize is half the visible height: size 5 at aspect 0.5625 shows 10 units
    // vertically and from -2.8125 to 2.8125 across.
    if (orthographic)
        return Mat4::Ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                           orthographicSize, nearClip, farClip);
    return Mat4::Perspective(fieldOfView, aspect, nearClip, farClip);
}

}  // namespace engine
