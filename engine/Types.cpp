/*
 * Implements colour conversion and parsing, and the matrices that place objects, aim a camera and
 * project to clip space. The matrix builders start from the identity that a default Mat4 holds and
 * write only the entries that differ, except Perspective, which clears it first. TRS builds on
 * RotateEuler, and the product and the transforms rely on the same column-major layout and column
 * vectors. Nothing here keeps state between calls; failures show up as a false return or a
 * fallback value, not as an exception raised on purpose.
 */
#include "engine/Types.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace engine {

// Splits the hue circle into six sectors: one channel holds the full chroma c, a neighbour ramps
// as x, the third is 0, and m then lifts all three to the wanted brightness. For h = 0.25, s = v =
// 1: hp = 1.5, x = 0.5, giving (0.5, 1, 0).
Color Color::HSVToRGB(float h, float s, float v) {
    // Wraps any finite hue into one turn, so -0.25 reads 0.75 and 1 reads 0. A tiny negative hue
    // can round up to 1; the final else branch then still yields the red end.
    h = h - std::floor(h);
    float c = v * s;
    float hp = h * 6.0f;
    float x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c;
        g = x;
    } else if (hp < 2) {
        r = x;
        g = c;
    } else if (hp < 3) {
        g = c;
        b = x;
    } else if (hp < 4) {
        g = x;
        b = c;
    } else if (hp < 5) {
        r = x;
        b = c;
    } else {
        r = c;
        b = x;
    }
    float m = v - c;
    return {r + m, g + m, b + m, 1};
}

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    v = mx;
    float d = mx - mn;
    // Black has no maximum to divide by, so its saturation is 0.
    s = mx > 0 ? d / mx : 0;
    // Greys have no hue; returning here also avoids dividing by a zero spread.
    if (d <= 0) {
        h = 0;
        return;
    }
    if (mx == c.r)
        h = std::fmod((c.g - c.b) / d, 6.0f);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    // From sixths of a turn to 0..1. Reds leaning to blue come out negative and need the extra
    // turn: (1, 0, 0.5) gives -0.5 / 6, then about 0.917.
    h /= 6;
    if (h < 0) h += 1;
}

namespace {
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
struct NamedColor {
    const char* name;
    Color c;
};
// Names must be lower case, since the input is lowered before the comparison. Some colours appear
// under two names, such as cyan and aqua.
const NamedColor kNames[] = {
    {"red", {1, 0, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"blue", {0, 0, 1, 1}},
    {"darkblue", {0, 0, 0.545f, 1}},
    {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
    {"purple", {0.502f, 0, 0.502f, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"silver", {0.753f, 0.753f, 0.753f, 1}},
    {"grey", {0.502f, 0.502f, 0.502f, 1}},
    {"black", {0, 0, 0, 1}},
    {"orange", {1, 0.647f, 0, 1}},
    {"brown", {0.647f, 0.165f, 0.165f, 1}},
    {"maroon", {0.502f, 0, 0, 1}},
    {"green", {0, 0.502f, 0, 1}},
    {"olive", {0.502f, 0.502f, 0, 1}},
    {"navy", {0, 0, 0.502f, 1}},
    {"teal", {0, 0.502f, 0.502f, 1}},
    {"aqua", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
};
}  // namespace

// Text without a leading # is looked up by name, ignoring case; otherwise it must be 3, 4, 6 or 8
// hex digits. Null, empty or unmatched text returns false and leaves `out` untouched.
bool Color::TryParseHtmlString(const char* text, Color& out) {
    if (!text) return false;
    size_t n = std::strlen(text);
    if (n == 0) return false;
    if (text[0] != '#') {
        std::string lower(text);
        // The cast matters: tolower is undefined for negative char values, which bytes above 127
        // can be.
        for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const auto& nc : kNames)
            if (lower == nc.name) {
                out = nc.c;
                return true;
            }
        return false;
    }
    const char* h = text + 1;
    size_t len = n - 1;
    // Checking every digit first lets the lambdas below use HexDigit without handling -1.
    for (size_t i = 0; i < len; ++i)
        if (HexDigit(h[i]) < 0) return false;
    auto byte = [&](size_t i) { return (HexDigit(h[i]) * 16 + HexDigit(h[i + 1])) / 255.0f; };
    // Times 17 doubles the digit, so F becomes FF (255) and 8 becomes 88 (136, about 0.533).
    auto nib = [&](size_t i) { return HexDigit(h[i]) * 17 / 255.0f; };
    switch (len) {
        case 3:
            out = {nib(0), nib(1), nib(2), 1};
            return true;
        case 4:
            out = {nib(0), nib(1), nib(2), nib(3)};
            return true;
        case 6:
            out = {byte(0), byte(2), byte(4), 1};
            return true;
        case 8:
            out = {byte(0), byte(2), byte(4), byte(6)};
            return true;
        default:
            return false;
    }
}

Mat4 Mat4::Translate(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::ScaleM(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// The angles are in degrees. A turn of 90 about Y alone takes (0, 0, 1) to (1, 0, 0).
Mat4 Mat4::RotateEuler(Vec3 d) {
    // R = Ry * Rx * Rz: Z first, then X, then Y.
    // Most objects turn about one axis or none: skip the sine and cosine of a zero angle
    // (exactly 0 and 1, so the result is the same).
    auto cosSin = [](float degrees, float& c, float& s) {
        if (degrees == 0) {
            c = 1;
            s = 0;
        } else {
            c = std::cos(degrees * kDeg2Rad);
            s = std::sin(degrees * kDeg2Rad);
        }
    };
    Mat4 r;
    if (d.x == 0 && d.y == 0 && d.z == 0) return r;
    float cx, sx, cy, sy, cz, sz;
    cosSin(d.x, cx, sx);
    cosSin(d.y, cy, sy);
    cosSin(d.z, cz, sz);
    // Row-major terms, stored column-major.
    float a00 = cy * cz + sy * sx * sz, a01 = -cy * sz + sy * sx * cz, a02 = sy * cx;
    float a10 = cx * sz, a11 = cx * cz, a12 = -sx;
    float a20 = -sy * cz + cy * sx * sz, a21 = sy * sz + cy * sx * cz, a22 = cy * cx;
    r.m[0] = a00;
    r.m[4] = a01;
    r.m[8] = a02;
    r.m[1] = a10;
    r.m[5] = a11;
    r.m[9] = a12;
    r.m[2] = a20;
    r.m[6] = a21;
    r.m[10] = a22;
    return r;
}

// Equals Translate * RotateEuler * ScaleM without the two full products: scaling on the right just
// multiplies each rotation column by its own factor. Points are scaled first, then rotated, then
// moved.
Mat4 Mat4::TRS(Vec3 t, Vec3 e, Vec3 s) {
    Mat4 r = RotateEuler(e);
    for (int c = 0; c < 3; ++c) {
        float f = c == 0 ? s.x : (c == 1 ? s.y : s.z);
        r.m[c * 4 + 0] *= f;
        r.m[c * 4 + 1] *= f;
        r.m[c * 4 + 2] *= f;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Looks down -Z and maps z = -n to -1 and z = -f to 1 after the divide by w. `n` and `f` must
// differ and `aspect` must not be 0.
Mat4 Mat4::Perspective(float fovY, float aspect, float n, float f) {
    Mat4 r;
    float t = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
    // The identity's last 1 must go, or w would be 1 - z instead of -z.
    std::memset(r.m, 0, sizeof r.m);
    r.m[0] = t / aspect;
    r.m[5] = t;
    r.m[10] = (f + n) / (n - f);
    r.m[11] = -1;
    r.m[14] = 2 * f * n / (n - f);
    return r;
}

// Maps the box to -1..1 on each axis, so opposite bounds must differ. With l = 0 and r_ = 200, x =
// 50 gives 0.5 - 1 = -0.5.
Mat4 Mat4::Ortho(float l, float r_, float b, float t, float n, float f) {
    Mat4 r;
    r.m[0] = 2 / (r_ - l);
    r.m[5] = 2 / (t - b);
    r.m[10] = -2 / (f - n);
    r.m[12] = -(r_ + l) / (r_ - l);
    r.m[13] = -(t + b) / (t - b);
    r.m[14] = -(f + n) / (f - n);
    return r;
}

// The inverse of a camera placement: the camera axes become rows and the eye moves to the origin.
// `up` must not be parallel to the view direction, because the zero cross product would flatten
// the result. `u` needs no normalizing, being the cross of two perpendicular unit vectors.
Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    Vec3 f = (target - eye).Normalized();
    Vec3 s = Vec3::Cross(f, up).Normalized();
    Vec3 u = Vec3::Cross(s, f);
    Mat4 r;
    r.m[0] = s.x;
    r.m[4] = s.y;
    r.m[8] = s.z;
    r.m[1] = u.x;
    r.m[5] = u.y;
    r.m[9] = u.z;
    r.m[2] = -f.x;
    r.m[6] = -f.y;
    r.m[10] = -f.z;
    r.m[12] = -Vec3::Dot(s, eye);
    r.m[13] = -Vec3::Dot(u, eye);
    r.m[14] = Vec3::Dot(f, eye);
    return r;
}

// The right operand acts first on a point. The result is gathered in a separate matrix, so
// multiplying a matrix by itself works.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

// Takes w as 1 and does no perspective divide, so it suits affine matrices, not the output of
// Perspective.
Vec3 Mat4::TransformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Ignores translation but keeps scale, so a unit direction may not stay unit length.
Vec3 Mat4::TransformDirection(Vec3 d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

// Adjugate over determinant: `inv` is filled with transposed cofactors, which works for any
// invertible matrix, projections included.
Mat4 Mat4::Inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A near-singular matrix returns the identity instead of huge values. The limit is absolute,
    // and the determinant shrinks with the cube of a uniform scale: a scale of 1e-7 gives 1e-21
    // and counts as singular.
    if (std::fabs(det) < 1e-20f) return r;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}

}  // namespace engine
