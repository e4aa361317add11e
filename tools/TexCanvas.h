#pragma once
// Painting helpers for the texture generator: an RGBA float image, anti-aliased signed-distance
// shapes, value noise, and sphere directions for the equirectangular ball textures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tex {

constexpr float kPi = 3.14159265358979f;

struct RGBA {
    float r = 0, g = 0, b = 0, a = 1;
};

RGBA Hex(const std::string& text, float alpha = 1);
RGBA Mix(RGBA x, RGBA y, float t);
RGBA Shade(RGBA c, float f);  // f < 1 darkens, f > 1 lightens towards white
RGBA Hsv(float h, float s, float v, float a = 1);

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline V2 operator*(V2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float Dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float Len(V2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
inline V2 Rot(V2 p, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

struct V3 {
    float x = 0, y = 0, z = 0;
};
inline float Dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 Normalize(V3 a) {
    float l = std::sqrt(Dot(a, a));
    return l > 0 ? V3{a.x / l, a.y / l, a.z / l} : a;
}
inline V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Clamp01(float x) {
    return std::min(1.0f, std::max(0.0f, x));
}
inline float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Signed distances (negative inside) in the painter's units.
using Sdf = std::function<float(V2)>;
float Circle(V2 p, V2 c, float r);
float Box(V2 p, V2 c, V2 half, float radius = 0, float angle = 0);
float Segment(V2 p, V2 a, V2 b, float r);
float Ring(V2 p, V2 c, float r, float thickness);
float Ellipse(V2 p, V2 c, V2 radii, float angle = 0);
float Polygon(V2 p, const std::vector<V2>& v);
float Star(V2 p, V2 c, float r, int points, float inner, float angle = 0);
float Heart(V2 p, V2 c, float size);
// An arc of a circle from angle a0 to a1 (radians, counter-clockwise), stroked with half-width r.
float Arc(V2 p, V2 c, float radius, float a0, float a1, float r);

// Value noise in [0, 1] and its fractal sum, deterministic per seed.
float Noise2(float x, float y, uint32_t seed);
float Noise3(float x, float y, float z, uint32_t seed);
float Fbm2(float x, float y, uint32_t seed, int octaves = 4);
float Fbm3(V3 p, uint32_t seed, int octaves = 4);
uint32_t Hash(uint32_t x);
float Hash01(uint32_t x);  // [0, 1)

// An image whose painting coordinates run from -1 to 1 on both axes, y up (row 0 is the top).
class Image {
public:
    Image(int w, int h, RGBA fill = {0, 0, 0, 0}) : w_(w), h_(h), px_(size_t(w) * h, fill) {}
    int Width() const { return w_; }
    int Height() const { return h_; }
    RGBA& At(int x, int y) { return px_[size_t(y) * w_ + x]; }
    const RGBA& At(int x, int y) const { return px_[size_t(y) * w_ + x]; }
    V2 Coord(int x, int y) const { return {(x + 0.5f) / w_ * 2 - 1, 1 - (y + 0.5f) / h_ * 2}; }
    float PixelSize() const { return 2.0f / w_; }

    void Fill(RGBA c) { std::fill(px_.begin(), px_.end(), c); }
    // Paints the inside of `sdf` with colour c (its alpha scales the coverage).
    void Paint(const Sdf& sdf, RGBA c);
    // As Paint, with the colour chosen per point.
    void PaintFn(const Sdf& sdf, const std::function<RGBA(V2)>& color);
    // Replaces every pixel with f(point, current colour).
    void Shader(const std::function<RGBA(V2, RGBA)>& f);
    // A soft drop shadow of a shape: offset and blur in painter units.
    void Shadow(const Sdf& sdf, V2 offset, float blur, float alpha);
    // Copies `src` scaled into the rectangle (x0, y0, w, h) in pixels.
    void Blit(const Image& src, int x0, int y0, int w, int h);
    std::vector<uint8_t> ToBytes() const;

private:
    int w_, h_;
    std::vector<RGBA> px_;
};

// Blends c over dst with coverage a.
inline void Over(RGBA& dst, RGBA c, float a) {
    a *= c.a;
    if (a <= 0) return;
    float outA = a + dst.a * (1 - a);
    if (outA <= 0) {
        dst = {0, 0, 0, 0};
        return;
    }
    dst.r = (c.r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (c.g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (c.b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
}

// Equirectangular sphere textures: row 0 is the north pole (+y), u runs once around the y axis
// with direction (sin(phi) cos(2 pi u), cos(phi), sin(phi) sin(2 pi u)), as the sphere mesh maps it.
V3 SphereDir(const Image& img, int x, int y);
// Angular size of one texel at the equator.
inline float TexelAngle(const Image& img) {
    return 2 * kPi / img.Width();
}

// A flat design drawn onto the sphere around direction `front`: the shape's plane coordinates
// are the direction's projection onto (right, up), divided by `scale`.
struct Decal {
    V3 front, right, up;
    float scale;
    static Decal Facing(V3 front, float scale);
    bool Project(V3 d, V2& p) const;  // false on the far hemisphere
};

bool WritePng(const std::string& path, const Image& img);

}  // namespace tex
