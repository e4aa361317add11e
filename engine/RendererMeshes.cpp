// The built-in meshes (cube, sphere, quad, cylinder, disc): built on the CPU at unit size and
// uploaded once when the renderer starts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Components.h"
#include "engine/RendererInternal.h"

namespace engine {
namespace render {

namespace {

// Builds each shape as a CPU list of vertices and 16-bit indices, then copies it into a vertex
// array with buffers of its own. The Make functions return a MeshData by value, UploadMesh sends
// it to GL, and UploadBuiltInMeshes pairs each shape with its slot in State::meshes and a bounding
// radius. The vertex arrays also read per-instance data from the one shared instance buffer, so
// that buffer has to exist before the upload. PointInstanceAttributes sets up that part, and the
// scene pass calls it again per batch when base instances are missing.
struct MeshVertex {
    float p[3], n[3], uv[2];
};

struct MeshData {
    std::vector<MeshVertex> v;
    // 16 bits wide to match the GL_UNSIGNED_SHORT of the draw calls, so a mesh can address at most
    // 65536 vertices.
    std::vector<uint16_t> i;
};

// Faces are wound counter-clockwise around their outward normal.
MeshData MakeCube() {
    MeshData m;
    const float faces[6][3][3] = {
        // normal, u axis, v axis
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (auto& f : faces) {
        uint16_t base = static_cast<uint16_t>(m.v.size());
        const float(&n)[3] = f[0];
        const float(&u)[3] = f[1];
        const float(&w)[3] = f[2];
        // u x w must equal n for counter-clockwise winding; flip u when it does not.
        float c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        // All six rows of the table give a negative product, so sgn is -1 for each. For +X, u x w
        // = (0,0,1) x (0,1,0) = (-1,0,0), against n = (1,0,0).
        float sgn = (c[0] * n[0] + c[1] * n[1] + c[2] * n[2]) > 0 ? 1.f : -1.f;
        // Corners go round the face as (a,b) = (-,-), (+,-), (+,+), (-,+). Faces share no
        // vertices, since each needs its own flat normal: 24 vertices and 36 indices in all.
        for (int k = 0; k < 4; ++k) {
            float a = (k == 1 || k == 2) ? 0.5f : -0.5f;
            float b = (k >= 2) ? 0.5f : -0.5f;
            MeshVertex vx{};
            for (int d = 0; d < 3; ++d) {
                vx.p[d] = n[d] * 0.5f + u[d] * a * sgn + w[d] * b;
                vx.n[d] = n[d];
            }
            vx.uv[0] = a + 0.5f;
            vx.uv[1] = b + 0.5f;
            // The position used a * sgn, so u is mirrored with it. Texture u then still grows
            // along the table's u axis, and the image does not come out reversed.
            if (sgn < 0) vx.uv[0] = 1 - vx.uv[0];
            m.v.push_back(vx);
        }
        // With the u flip the quad is (-u,-w) (u,-w) (u,w) (-u,w) in a right-handed frame.
        m.i.insert(m.i.end(), {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2),
                               uint16_t(base + 3), base});
    }
    return m;
}

// A latitude/longitude grid of radius 0.5 with (segments + 1) * (rings + 1) vertices, 29 * 17 =
// 493 for the 28 by 16 sphere. Both counts must be above zero, as they are divisors, and the grid
// must fit 16-bit indices.
MeshData MakeSphere(int segments, int rings) {
    MeshData m;
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        float phi = pi * r / rings;  // 0 at the top
        // The last column repeats the first one's positions with u = 1 instead of 0. Sharing them
        // would squeeze the whole texture backwards into the last segment.
        for (int s = 0; s <= segments; ++s) {
            float th = 2 * pi * s / segments;
            float nx = std::sin(phi) * std::cos(th), ny = std::cos(phi), nz = std::sin(phi) * std::sin(th);
            m.v.push_back({{nx * 0.5f, ny * 0.5f, nz * 0.5f},
                           {nx, ny, nz},
                           {float(s) / segments, 1 - float(r) / rings}});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a is a grid corner and b the one a ring below it. At the poles a whole row falls on
            // one point, so one triangle of each cell there has no area and draws nothing.
            uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            m.i.insert(m.i.end(), {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b});
        }
    return m;
}

MeshData MakeQuad() {
    // Unit quad in XY facing -Z (towards a camera looking down +Z).
    MeshData m;
    m.v = {{{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0}},
           {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}},
           {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1}},
           {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0}}};
    m.i = {0, 1, 2, 2, 3, 0};
    return m;
}

// Unit cylinder along Y (height 1, radius 0.5) with caps; the disc is its top cap alone (XZ, +Y).
MeshData MakeCylinder(int segments, bool sides, bool bottom) {
    MeshData m;
    const float pi = 3.14159265f;
    float top = sides ? 0.5f : 0.0f;
    if (sides) {
        // Each step adds a bottom and a top vertex, so even indices are the lower rim and odd ones
        // the upper. The seam pair is doubled for its u, as on the sphere.
        for (int s = 0; s <= segments; ++s) {
            float th = 2 * pi * s / segments;
            float x = std::cos(th), z = std::sin(th);
            m.v.push_back({{x * 0.5f, -0.5f, z * 0.5f}, {x, 0, z}, {float(s) / segments, 0}});
            m.v.push_back({{x * 0.5f, 0.5f, z * 0.5f}, {x, 0, z}, {float(s) / segments, 1}});
        }
        for (int s = 0; s < segments; ++s) {
            uint16_t a = uint16_t(s * 2);
            m.i.insert(m.i.end(), {a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 2), uint16_t(a + 1),
                                   uint16_t(a + 3)});
        }
    }
    // Caps get their own rim vertices because their normals point along Y, while the side's point
    // outwards. A cap starts at the current end of m.v, so its indices hold with or without sides
    // before it.
    auto cap = [&](float y, float ny) {
        uint16_t centre = uint16_t(m.v.size());
        m.v.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
        for (int s = 0; s <= segments; ++s) {
            float th = 2 * pi * s / segments;
            float x = std::cos(th), z = std::sin(th);
            m.v.push_back({{x * 0.5f, y, z * 0.5f}, {0, ny, 0}, {0.5f + x * 0.5f, 0.5f + z * 0.5f}});
        }
        for (int s = 0; s < segments; ++s) {
            uint16_t a = uint16_t(centre + 1 + s);
            // Angles run from +X to +Z, which is clockwise about +Y, so the upward cap swaps its
            // rim vertices to keep its front outwards.
            if (ny > 0)
                m.i.insert(m.i.end(), {centre, uint16_t(a + 1), a});
            else
                m.i.insert(m.i.end(), {centre, a, uint16_t(a + 1)});
        }
    };
    cap(top, 1);
    if (bottom) cap(-0.5f, -1);
    return m;
}

// Leaves no vertex array bound, but the shared instance buffer stays bound to GL_ARRAY_BUFFER.
void UploadMesh(Mesh& mesh, const MeshData& d, float boundRadius) {
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.v.size() * sizeof(MeshVertex)), d.v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, p));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, n));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    glGenBuffers(1, &mesh.ibo);
    // The vertex array records this binding, so it must be bound here and the index buffer must
    // not be unbound before it is. Draw calls then pass a null index pointer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.i.size() * sizeof(uint16_t)), d.i.data(),
                 GL_STATIC_DRAW);
    mesh.indexCount = GLsizei(d.i.size());
    mesh.boundRadius = boundRadius;
    // Per-instance attributes come from the shared instance buffer, from its start (a batch names
    // its first instance when drawing, or points them again where base instances are missing).
    for (int k = 3; k <= 9; ++k) {
        glEnableVertexAttribArray(GLuint(k));
        glVertexAttribDivisor(GLuint(k), 1);
    }
    // Has to run while this mesh's vertex array is still bound, since the pointers are stored in
    // it.
    PointInstanceAttributes(0);
    glBindVertexArray(0);
}

}  // namespace

// Each pointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call, hence the
// bind first. An Instance is 28 floats, 112 bytes: for first = 10 the base is 1120 and the colour
// starts at 1120 + 64 = 1184.
void PointInstanceAttributes(uint32_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, S().instanceVbo);
    const size_t base = size_t(first) * sizeof(Instance);
    // A matrix attribute takes one location per column, so the model fills 3 to 6, and colour, uv
    // and extra follow at 7, 8 and 9.
    for (int k = 0; k < 4; ++k)
        glVertexAttribPointer(GLuint(3 + k), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              (void*)(base + offsetof(Instance, model) + sizeof(float) * 4 * k));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          (void*)(base + offsetof(Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(base + offsetof(Instance, uv)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          (void*)(base + offsetof(Instance, extra)));
}

void UploadBuiltInMeshes() {
    State& st = S();
    // Radii are half diagonals rounded up, so culling does not drop a visible corner: sqrt(0.75) =
    // 0.86603 becomes 0.8661, and sqrt(0.5) = 0.70711 becomes 0.7072.
    UploadMesh(st.meshes[int(MeshKind::CUBE)], MakeCube(), 0.8661f);
    UploadMesh(st.meshes[int(MeshKind::SPHERE)], MakeSphere(28, 16), 0.5f);
    UploadMesh(st.meshes[int(MeshKind::QUAD)], MakeQuad(), 0.7072f);
    UploadMesh(st.meshes[int(MeshKind::CYLINDER)], MakeCylinder(32, true, true), 0.7072f);
    UploadMesh(st.meshes[int(MeshKind::DISC)], MakeCylinder(32, false, false), 0.5f);
    UploadMesh(st.meshes[int(MeshKind::SMALL_SPHERE)], MakeSphere(12, 8), 0.5f);
    // No buffers are made here, so its vao stays 0 and must not be drawn. The radius still serves
    // the frustum test before PushHalo.
    st.meshes[int(MeshKind::HALO)].boundRadius = 0.5f;
    UploadMesh(st.meshes[kTinySphere], MakeSphere(8, 6), 0.5f);
    UploadMesh(st.meshes[kCoarseCylinder], MakeCylinder(16, true, true), 0.7072f);
}

}  // namespace render
}  // namespace engine
