/*
 * Encodes pixels to PNG in memory and puts the bytes on disk through a temporary file, and decodes
 * image files into a caller's vector.
 */
#include "engine/Png.h"

#include <fcntl.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {
// Callback for stb: `context` is the `encoded` vector in Write.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool Png::Write(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
                std::string& error) {
    if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) {
        error = "no picture to write";
        return false;
    }
    std::vector<uint8_t> encoded;
    if (!stbi_write_png_to_func(&Append, &encoded, width, height, channels, pixels, width * channels)) {
        error = "the picture could not be encoded";
        return false;
    }
    // The process id keeps two processes from sharing a temporary file; staying in the same folder
    // lets rename replace the target in one step.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::string("cannot write (") + std::strerror(errno) + ")";
        return false;
    }
    const uint8_t* p = encoded.data();
    size_t left = encoded.size();
    bool ok = true;
    // write may take fewer bytes than asked, so the rest is offered again; an interrupted call is
    // retried, and zero bytes counts as failure.
    while (left > 0 && ok) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    const int writeErrno = errno;
    // close comes first in the condition so the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::string("cannot write (") + std::strerror(ok ? errno : writeErrno) + ")";
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool Png::Read(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    int channels = 0;
    // The final 4 makes stb convert to RGBA, whatever `channels` reports, so a 2 by 3 picture
    // gives 24 bytes.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) return false;
    rgba.assign(data, data + size_t(width) * size_t(height) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace engine
