/*
 * Judges encoded clip bytes in memory, yielding a yes or no and a duration in seconds. Probe runs
 * the cheap limits of Refusal first, then lets the leading bytes choose the decoder: Ogg, Wav, or
 * the mixer for the rest. Ogg reads through callbacks that share one MemReader, whose position
 * stays within the buffer. The length may be written even when the answer is false, so it counts
 * only after true.
 */
#include "engine/AudioProbe.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace engine::AudioProbe {

namespace {

// Reading OGG Vorbis from memory.
struct MemReader {
    const uint8_t* data;
    size_t size, pos;
};
size_t MemRead(void* ptr, size_t size, size_t n, void* src) {
    auto* r = static_cast<MemReader*>(src);
    size_t want = size * n, left = r->size - r->pos, got = std::min(want, left);
    std::memcpy(ptr, r->data + r->pos, got);
    r->pos += got;
    return size ? got / size : 0;
}
// Seeking exactly to the end is allowed, and a refused seek leaves the position alone, so the
// subtraction in MemRead cannot wrap.
int MemSeek(void* src, ogg_int64_t off, int whence) {
    auto* r = static_cast<MemReader*>(src);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->pos)
                                            : static_cast<ogg_int64_t>(r->size);
    ogg_int64_t to = base + off;
    if (to < 0 || to > static_cast<ogg_int64_t>(r->size)) return -1;
    r->pos = static_cast<size_t>(to);
    return 0;
}
long MemTell(void* src) {
    return static_cast<long>(static_cast<MemReader*>(src)->pos);
}

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

bool Ogg(const std::vector<uint8_t>& bytes, double& length) {
    MemReader reader{bytes.data(), bytes.size(), 0};
    OggVorbis_File vf;
    // No close callback: the caller's vector owns the bytes, so ov_clear has nothing to close.
    ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) return false;
    length = ov_time_total(&vf, -1);
    char pcm[4096];
    int section = 0;
    // Starting as a hole makes the loop run at least once; gaps are retried up to eight reads,
    // while end of data or another error ends it and fails.
    long n = OV_HOLE;
    for (int tries = 0; tries < 8 && n == OV_HOLE; ++tries)
        n = ov_read(&vf, pcm, sizeof pcm, 0, 2, 1, &section);
    ov_clear(&vf);
    return n > 0 && length > 0;
}

bool Wav(const std::vector<uint8_t>& b, double& length) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    uint32_t rate = 0, blockAlign = 0;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        uint32_t size = Le32(&b[pos + 4]);
        const uint8_t* body = &b[pos + 8];
        // A chunk claiming more than the file holds is cut to what is left: at position 36 of 100
        // bytes, a claimed 1000 becomes 56.
        if (size > b.size() - pos - 8) size = static_cast<uint32_t>(b.size() - pos - 8);
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
            rate = Le32(body + 4);
            blockAlign = Le16(body + 12);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            // The format chunk must come before the data, since the duration needs its rate and
            // block size.
            if (!rate || !blockAlign || size == 0) return false;
            // Whole blocks only: 176400 bytes in blocks of 4 at rate 44100 give 1 second.
            length = static_cast<double>(size / blockAlign) / rate;
            return true;
        }
        // Chunks are padded to even length, so a 5-byte body advances 14 bytes.
        pos += 8 + size + (size & 1);
    }
    return false;
}

std::string Refusal(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > kMaxClipBytes)
        return std::to_string(bytes.size()) + " bytes, more than the limit of " +
               std::to_string(kMaxClipBytes);
    const bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    const bool wav = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0;
    if (!ogg && !wav && bytes.size() > kMaxMixerProbeBytes)
        return std::to_string(bytes.size()) + " bytes of a format only the mixer reads, more than " +
               std::to_string(kMaxMixerProbeBytes);
    if (ogg) {
        // An OGG page is at most 27 + 255 + 255 * 255 bytes, so a file that ends where its last page
        // ends has a page start that close to its end. Anything else carries data after its audio,
        // which the Vorbis reader would scan through on every launch.
        constexpr size_t kMaxPage = 27 + 255 + 255 * 255;
        const size_t from = bytes.size() > kMaxPage ? bytes.size() - kMaxPage : 0;
        bool found = false;
        // Scans backwards from the last place four bytes fit; the break at 0 keeps the unsigned
        // index from wrapping.
        for (size_t i = bytes.size() - 4; i + 1 > from && !found; --i) {
            found = bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S';
            if (i == 0) break;
        }
        if (!found) return "data after the last OGG page";
    }
    return {};
}

bool Probe(const std::vector<uint8_t>& bytes, bool mixer, double& length) {
    if (!Refusal(bytes).empty()) return false;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return Ogg(bytes, length) && length <= kMaxClipSeconds;
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return Wav(bytes, length) && length <= kMaxClipSeconds;
    if (!mixer || bytes.empty()) return false;
    // Another format the mixer may know (MP3 and the like): let it try.
    Mix_Music* m = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!m) return false;
    // An unknown duration comes back negative and fails the test below, after the music is freed.
    length = Mix_MusicDuration(m);
    Mix_FreeMusic(m);
    return length > 0 && length <= kMaxClipSeconds;
}

}  // namespace engine::AudioProbe
