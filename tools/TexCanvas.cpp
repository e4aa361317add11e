/*
 * Supplies the drawing primitives for textures: colour mixing, flat shapes, seeded noise, a float
 * RGBA image and the mapping between texels and sphere directions. Each shape returns a signed
 * distance, exact or approximate and negative inside, which the image methods compare with the
 * size of a pixel to get coverage. Noise comes from integer hashes of lattice points, so equal
 * coordinates and seeds repeat. SphereDir gives a texel's direction and Decal::Project flattens it
 * into a plane, which lets flat shapes be painted on a ball. WritePng turns the finished image
 * into 8-bit channels and stores it.
 */
#include "tools/TexCanvas.h"

#include <stb_image_write.h>

#include <filesystem>

namespace tex {

RGBA Hex(const std::string& text, float alpha) {
    // Takes RRGGBB with or without the leading #; alpha comes separately. std::stoul throws if no
    // hex digits follow.
    std::string s = text[0] == '#' ? text.substr(1) : text;
    unsigned v = static_cast<unsigned>(std::stoul(s.substr(0, 6), nullptr, 16));
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, alpha};
}

RGBA Mix(RGBA x, RGBA y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

RGBA Shade(RGBA c, float f) {
    if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
    // f - 1 is the share of white: 1.25 goes a quarter of the way, and 2 or more gives white.
    return Mix(c, {1, 1, 1, c.a}, Clamp01(f - 1));
}

RGBA Hsv(float h, float s, float v, float a) {
    // Wraps the hue into one turn, so -0.1 acts as 0.9.
    h = h - std::floor(h);
    float i = std::floor(h * 6), f = h * 6 - i;
    float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (static_cast<int>(i) % 6) {
        case 0:
            return {v, t, p, a};
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        default:
            return {v, p, q, a};
    }
}

float Circle(V2 p, V2 c, float r) {
    return Len(p - c) - r;
}

float Box(V2 p, V2 c, V2 half, float radius, float angle) {
    V2 q = Rot(p - c, -angle);
    // Shrinking the half extents by radius keeps rounded corners inside the stated size. At the
    // centre of a box with half extents 0.24 and 0.15 and radius 0.1, the result is -0.05 - 0.1 =
    // -0.15.
    V2 d{std::fabs(q.x) - half.x + radius, std::fabs(q.y) - half.y + radius};
    V2 m{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
    return Len(m) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

float Segment(V2 p, V2 a, V2 b, float r) {
    V2 pa = p - a, ba = b - a;
    // The floor on the divisor turns a == b into a plain circle instead of a division by zero.
    float h = Clamp01(Dot(pa, ba) / std::max(1e-9f, Dot(ba, ba)));
    return Len(pa - ba * h) - r;
}

float Ring(V2 p, V2 c, float r, float thickness) {
    // thickness counts to each side of r: 0.16 with 0.07 covers radii 0.09 to 0.23.
    return std::fabs(Len(p - c) - r) - thickness;
}

float Ellipse(V2 p, V2 c, V2 radii, float angle) {
    // Scaled-circle approximation; exact enough for painting at these sizes.
    V2 q = Rot(p - c, -angle);
    // k is 1 on the outline. Scaling by the smaller radius understates distances along the longer
    // axis, so the painted edge is softer there.
    float k = Len({q.x / radii.x, q.y / radii.y});
    return (k - 1) * std::min(radii.x, radii.y);
}

float Polygon(V2 p, const std::vector<V2>& v) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        V2 e = v[j] - v[i], w = p - v[i];
        V2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
        d = std::min(d, Dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Each edge that crosses the horizontal ray from p flips the sign. The half-open y test
        // counts a shared vertex once.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Star(V2 p, V2 c, float r, int points, float inner, float angle) {
    std::vector<V2> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = angle + kPi / 2 + i * kPi / points;
        float rr = i % 2 == 0 ? r : r * inner;
        v.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    return Polygon(p, v);
}

float Heart(V2 p, V2 c, float size) {
    // Two circles over a rotated square.
    V2 q = (p - c) * (1.0f / size);
    float a = Circle(q, {-0.35f, 0.25f}, 0.42f);
    float b = Circle(q, {0.35f, 0.25f}, 0.42f);
    float t = Polygon(q, {{-0.74f, 0.08f}, {0.74f, 0.08f}, {0, -0.75f}});
    // The shapes were measured in units of size, so the distance is scaled back to the caller's
    // units.
    return std::min({a, b, t}) * size;
}

float Arc(V2 p, V2 c, float radius, float a0, float a1, float r) {
    V2 q = p - c;
    float ang = std::atan2(q.y, q.x);
    // Angle of q measured from a0 into [0, 2pi).
    float rel = ang - a0;
    // For a0 = 1.15 pi and a point straight below the centre, -0.5 pi - 1.15 pi = -1.65 pi wraps
    // to 0.35 pi, inside a span of 0.7 pi.
    rel -= 2 * kPi * std::floor(rel / (2 * kPi));
    float span = a1 - a0;
    if (rel <= span) return std::fabs(Len(q) - radius) - r;
    V2 e0{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
    V2 e1{c.x + radius * std::cos(a1), c.y + radius * std::sin(a1)};
    // Beyond the span the nearer end point counts, which rounds the caps.
    return std::min(Len(p - e0), Len(p - e1)) - r;
}

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float Hash01(uint32_t x) {
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    return (Hash(x) >> 8) / 16777216.0f;
}

namespace {
float Lattice2(int x, int y, uint32_t seed) {
    return Hash01(Hash(uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) ^ seed);
}
float Lattice3(int x, int y, int z, uint32_t seed) {
    return Hash01(Hash(uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u) ^ seed);
}
float Fade(float t) {
    // The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease.
    return t * t * (3 - 2 * t);
}
}  // namespace

float Noise2(float x, float y, uint32_t seed) {
    // floor, not truncation, so -0.5 falls in cell -1 with fraction 0.5.
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = Fade(x - xi), fy = Fade(y - yi);
    float a = Lattice2(xi, yi, seed), b = Lattice2(xi + 1, yi, seed);
    float c = Lattice2(xi, yi + 1, seed), d = Lattice2(xi + 1, yi + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

float Noise3(float x, float y, float z, uint32_t seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y)), zi = int(std::floor(z));
    float fx = Fade(x - xi), fy = Fade(y - yi), fz = Fade(z - zi);
    float v[2];
    for (int k = 0; k < 2; ++k) {
        float a = Lattice3(xi, yi, zi + k, seed), b = Lattice3(xi + 1, yi, zi + k, seed);
        float c = Lattice3(xi, yi + 1, zi + k, seed), d = Lattice3(xi + 1, yi + 1, zi + k, seed);
        v[k] = a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
    }
    return v[0] + (v[1] - v[0]) * fz;
}

float Fbm2(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave has its own seed and half the weight of the one before. Dividing by the
        // weight total (0.875 for three) keeps the result in the range of Noise2; octaves must be
        // at least 1.
        sum += amp * Noise2(x, y, seed + i * 101u);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

float Fbm3(V3 p, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise3(p.x, p.y, p.z, seed + i * 101u);
        norm += amp;
        p = {p.x * 2.03f, p.y * 2.03f, p.z * 2.03f};
        amp *= 0.5f;
    }
    return sum / norm;
}

void Image::Paint(const Sdf& sdf, RGBA c) {
    const float px = PixelSize();
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float cov = Clamp01(0.5f - sdf(Coord(x, y)) / px);
            if (cov > 0) Over(At(x, y), c, cov);
        }
}

void Image::PaintFn(const Sdf& sdf, const std::function<RGBA(V2)>& color) {
    const float px = PixelSize();
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            V2 p = Coord(x, y);
            float cov = Clamp01(0.5f - sdf(p) / px);
            if (cov > 0) Over(At(x, y), color(p), cov);
        }
}

void Image::Shader(const std::function<RGBA(V2, RGBA)>& f) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) At(x, y) = f(Coord(x, y), At(x, y));
}

void Image::Shadow(const Sdf& sdf, V2 offset, float blur, float alpha) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float d = sdf(Coord(x, y) - offset);
            float a = 1 - Smooth(-blur, blur, d);
            if (a > 0) Over(At(x, y), {0, 0, 0, alpha}, a);
        }
}

void Image::Blit(const Image& src, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int tx = x0 + x, ty = y0 + y;
            if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
            // Box filter over the source texels that fall into this pixel.
            int sx0 = x * src.w_ / w, sx1 = std::max(sx0 + 1, (x + 1) * src.w_ / w);
            int sy0 = y * src.h_ / h, sy1 = std::max(sy0 + 1, (y + 1) * src.h_ / h);
            RGBA sum{0, 0, 0, 0};
            int n = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx, ++n) {
                    const RGBA& s = src.At(sx, sy);
                    // Weighting by alpha keeps the hidden colour of clear texels out of the
                    // average: one opaque red and three clear ones give pure red at alpha 0.25.
                    sum.r += s.r * s.a;
                    sum.g += s.g * s.a;
                    sum.b += s.b * s.a;
                    sum.a += s.a;
                }
            RGBA c =
                sum.a > 0 ? RGBA{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / n} : RGBA{0, 0, 0, 0};
            At(tx, ty) = c;
        }
}

std::vector<uint8_t> Image::ToBytes() const {
    std::vector<uint8_t> out(px_.size() * 4);
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255)); };
    for (size_t i = 0; i < px_.size(); ++i) {
        out[i * 4 + 0] = q(px_[i].r);
        out[i * 4 + 1] = q(px_[i].g);
        out[i * 4 + 2] = q(px_[i].b);
        out[i * 4 + 3] = q(px_[i].a);
    }
    return out;
}

V3 SphereDir(const Image& img, int x, int y) {
    float u = (x + 0.5f) / img.Width();
    float phi = kPi * (y + 0.5f) / img.Height();
    float th = 2 * kPi * u;
    return {std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
}

Decal Decal::Facing(V3 front, float scale) {
    Decal d;
    d.front = Normalize(front);
    V3 worldUp{0, 1, 0};
    // A front close to vertical would make the cross product below nearly zero, so another up axis
    // takes over.
    if (std::fabs(Dot(worldUp, d.front)) > 0.99f) worldUp = {0, 0, 1};
    // Seen from outside, looking at the sphere along -front: right-handed (right, up, front).
    d.right = Normalize(Cross(worldUp, d.front));
    d.up = Cross(d.front, d.right);
    d.scale = scale;
    return d;
}

bool Decal::Project(V3 d, V2& p) const {
    // Without this test the design would also appear, mirrored, on the far side. p stays untouched
    // on false.
    if (Dot(d, front) <= 0) return false;
    p = {Dot(d, right) / scale, Dot(d, up) / scale};
    return true;
}

bool WritePng(const std::string& path, const Image& img) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const auto bytes = img.ToBytes();
    const std::string tmp = path + ".tmp";
    if (!stbi_write_png(tmp.c_str(), img.Width(), img.Height(), 4, bytes.data(), img.Width() * 4))
        return false;
    // Renaming the complete temporary file keeps a partial image from appearing under the final
    // name. The call resets ec on success, so an earlier directory error does not leak into the
    // result.
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace tex
