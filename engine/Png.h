#pragma once
// PNG files: written under a temporary name and renamed into place, so a reader never finds half
// a picture and a failed write leaves the previous file as it was; read back for checks.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Png {
public:
    // `channels` 3 (RGB) or 4 (RGBA), rows top first. False (with `error`) when nothing was written.
    static bool Write(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
                      std::string& error);
    // Decoded as RGBA; false when the file is not a readable PNG.
    static bool Read(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);
};

}  // namespace engine
