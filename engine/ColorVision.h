#pragma once
// Colour-vision deficiencies simulated with the matrices of Machado, Oliveira and Fernandes
// (2009) at full severity, applied in linear RGB; and CIE lightness, to compare what stays apart.
#include <cstdint>
#include <vector>

#include "engine/Types.h"

namespace engine {

class ColorVision {
public:
    enum class Deficiency : int32_t { NONE, PROTANOPIA, DEUTERANOPIA, TRITANOPIA };
    static constexpr Deficiency kAll[] = {Deficiency::PROTANOPIA, Deficiency::DEUTERANOPIA,
                                          Deficiency::TRITANOPIA};
    static const char* Name(Deficiency d);

    // An sRGB colour as seen with `d` (sRGB in and out, alpha kept).
    static Color Simulate(Color srgb, Deficiency d);
    // CIE L* (0 black .. 100 white) of an sRGB colour.
    static float Lightness(Color srgb);
    // Every pixel of an RGBA8 image, in place.
    static void SimulateImage(std::vector<uint8_t>& rgba, Deficiency d);
};

}  // namespace engine
