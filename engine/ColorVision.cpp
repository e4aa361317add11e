/*
 * Simulates a colour deficiency by decoding sRGB to linear light, multiplying by a 3x3 matrix and
 * encoding the result again. One lookup from deficiency to matrix serves both the single colour
 * and the whole image, and a null matrix means the input stays as it was. The lightness
 * calculation shares only the decoding step. No state is kept between calls.
 */
#include "engine/ColorVision.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
using Matrix = float[3][3];
// Machado et al. 2009, severity 1.0.
constexpr Matrix kProtanopia = {{0.152286f, 1.052583f, -0.204868f},
                                {0.114503f, 0.786281f, 0.099216f},
                                {-0.003882f, -0.048116f, 1.051998f}};
// Each row sums to 1 within rounding (0.367322 + 0.860646 - 0.227968 = 1), so greys stay grey.
constexpr Matrix kDeuteranopia = {{0.367322f, 0.860646f, -0.227968f},
                                  {0.280085f, 0.672501f, 0.047413f},
                                  {-0.011820f, 0.042940f, 0.968881f}};
constexpr Matrix kTritanopia = {{1.255528f, -0.076749f, -0.178779f},
                                {-0.078411f, 0.930809f, 0.147602f},
                                {0.004733f, 0.691367f, 0.303900f}};

float ToLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float ToSrgb(float c) {
    // The matrices can leave 0..1: pure green under protanopia gives red 1.052583, which becomes 1
    // here. SimulateImage relies on this bound for its byte casts.
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}
const Matrix* MatrixOf(ColorVision::Deficiency d) {
    switch (d) {
        case ColorVision::Deficiency::PROTANOPIA:
            return &kProtanopia;
        case ColorVision::Deficiency::DEUTERANOPIA:
            return &kDeuteranopia;
        case ColorVision::Deficiency::TRITANOPIA:
            return &kTritanopia;
        default:
            return nullptr;
    }
}
}  // namespace

const char* ColorVision::Name(Deficiency d) {
    switch (d) {
        case Deficiency::PROTANOPIA:
            return "protanopia";
        case Deficiency::DEUTERANOPIA:
            return "deuteranopia";
        case Deficiency::TRITANOPIA:
            return "tritanopia";
        default:
            return "normal";
    }
}

Color ColorVision::Simulate(Color srgb, Deficiency d) {
    const Matrix* m = MatrixOf(d);
    if (!m) return srgb;
    const float l[3] = {ToLinear(srgb.r), ToLinear(srgb.g), ToLinear(srgb.b)};
    float o[3];
    for (int i = 0; i < 3; ++i) o[i] = (*m)[i][0] * l[0] + (*m)[i][1] * l[1] + (*m)[i][2] * l[2];
    return {ToSrgb(o[0]), ToSrgb(o[1]), ToSrgb(o[2]), srgb.a};
}

float ColorVision::Lightness(Color srgb) {
    const float y = 0.2126f * ToLinear(srgb.r) + 0.7152f * ToLinear(srgb.g) + 0.0722f * ToLinear(srgb.b);
    // The two branches meet at y = 216/24389, where both give 8; y = 1 gives 116 - 16 = 100.
    return y > 216.0f / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0f / 27;
}

void ColorVision::SimulateImage(std::vector<uint8_t>& rgba, Deficiency d) {
    if (!MatrixOf(d)) return;
    // Adding to i avoids unsigned wrap-around on an empty vector. Trailing bytes short of a pixel
    // are left alone: with 10 bytes, only offsets 0 and 4 are processed.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const Color c = Simulate({rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1}, d);
        rgba[i] = static_cast<uint8_t>(std::lround(c.r * 255));
        rgba[i + 1] = static_cast<uint8_t>(std::lround(c.g * 255));
        rgba[i + 2] = static_cast<uint8_t>(std::lround(c.b * 255));
    }
}

}  // namespace engine
