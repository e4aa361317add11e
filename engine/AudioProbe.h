#pragma once
// Clip probing: whether encoded audio bytes really decode, and how long they play, before a clip
// is made of them. OGG Vorbis and WAV are read here; other formats are left to the mixer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::AudioProbe {

// True when the bytes are Vorbis that really decodes; `length` gets the duration in seconds.
bool Ogg(const std::vector<uint8_t>& bytes, double& length);
// True when the bytes are a RIFF/WAVE file with a format and a non-empty data chunk.
bool Wav(const std::vector<uint8_t>& bytes, double& length);
// Any clip: OGG and WAV by their headers; anything else only when the mixer is open (`mixer`)
// and can load it with a length.
bool Probe(const std::vector<uint8_t>& bytes, bool mixer, double& length);

// Probing runs on the main thread, so its cost must not depend on what a file holds beyond its
// size: bytes past these bounds are refused before any decoder sees them.
constexpr size_t kMaxClipBytes = 64u << 20;        // the web transfer limit's default
constexpr size_t kMaxMixerProbeBytes = 32u << 20;  // formats only the mixer reads (it may scan all)
constexpr double kMaxClipSeconds = 3 * 3600;
// Why the bytes are refused without decoding (too large, an OGG whose last page is not at its
// end, as in a padded file), or empty when they may be probed.
std::string Refusal(const std::vector<uint8_t>& bytes);

}  // namespace engine::AudioProbe
