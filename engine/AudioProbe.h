#pragma once
// Clip probing: whether encoded audio bytes really decode, and how long they play, before a clip
// is made of them. OGG Vorbis and WAV are read here; other formats are left to the mixer.
#include <cstdint>
#include <vector>

namespace engine::AudioProbe {

// True when the bytes are Vorbis that really decodes; `length` gets the duration in seconds.
bool Ogg(const std::vector<uint8_t>& bytes, double& length);
// True when the bytes are a RIFF/WAVE file with a format and a non-empty data chunk.
bool Wav(const std::vector<uint8_t>& bytes, double& length);
// Any clip: OGG and WAV by their headers; anything else only when the mixer is open (`mixer`)
// and can load it with a length.
bool Probe(const std::vector<uint8_t>& bytes, bool mixer, double& length);

}  // namespace engine::AudioProbe
