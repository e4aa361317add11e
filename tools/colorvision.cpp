// Shows a screenshot as seen with protanopia, deuteranopia and tritanopia, and reads the CIE
// lightness of named points in each, so a look can be checked for what stays apart.
//
//   colorvision IN.png OUT_PREFIX [name=x,y ...]
//   writes OUT_PREFIX-protanopia.png, -deuteranopia.png, -tritanopia.png; prints one line per point
//   (lightness of a 5x5 patch around it: normal, protanopia, deuteranopia, tritanopia).
#include "engine/ColorVision.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <string>
#include <vector>

using engine::ColorVision;

namespace {
float PatchLightness(const std::vector<uint8_t>& rgba, int w, int h, int x, int y) {
    float r = 0, g = 0, b = 0;
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= w || py >= h) continue;
            const size_t i = (static_cast<size_t>(py) * w + px) * 4;
            r += rgba[i];
            g += rgba[i + 1];
            b += rgba[i + 2];
            ++n;
        }
    if (!n) return 0;
    return ColorVision::Lightness({r / n / 255, g / n / 255, b / n / 255, 1});
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: colorvision IN.png OUT_PREFIX [name=x,y ...]\n");
        return 2;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(argv[1], &w, &h, &channels, 4);
    if (!data) {
        std::fprintf(stderr, "colorvision: [%s] is not an image\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> original(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    std::vector<std::vector<uint8_t>> seen{original};
    for (ColorVision::Deficiency d : ColorVision::kAll) {
        std::vector<uint8_t> img = original;
        ColorVision::SimulateImage(img, d);
        const std::string out = std::string(argv[2]) + "-" + ColorVision::Name(d) + ".png";
        if (!stbi_write_png(out.c_str(), w, h, 4, img.data(), w * 4)) {
            std::fprintf(stderr, "colorvision: [%s] could not be written\n", out.c_str());
            return 1;
        }
        seen.push_back(std::move(img));
    }
    std::printf("%-14s %8s %8s %8s %8s\n", "point", "normal", "protan", "deutan", "tritan");
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        int x = 0, y = 0;
        if (eq == std::string::npos || std::sscanf(arg.c_str() + eq + 1, "%d,%d", &x, &y) != 2) {
            std::fprintf(stderr, "colorvision: [%s] is not name=x,y\n", arg.c_str());
            return 2;
        }
        std::printf("%-14s", arg.substr(0, eq).c_str());
        for (const auto& img : seen) std::printf(" %8.1f", PatchLightness(img, w, h, x, y));
        std::printf("\n");
    }
    return 0;
}
