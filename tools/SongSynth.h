#pragma once
// The build-time song synthesiser: renders each catalogue song at its tempo with a kick drum on
// every beat from the song's start offset, and encodes it as OGG Vorbis.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr int kSampleRate = 44100;
constexpr double kTailSeconds = 5.0;  // audio kept after Starttime + Duration

// The members of a catalogue row that shape the audio.
struct SongRow {
    int id = 0;
    std::string name;
    std::string path;
    int bpm = 120;
    double start = 0;
    int duration = 60;
};

// Reads {"data": [...]} rows; false with a message when the text or a row is unusable.
bool ParseSongCatalogue(const std::string& json, std::vector<SongRow>& rows, std::string& error);

// First sample of beat n (n >= 0): the beat lands at start + n * 60 / bpm seconds exactly.
int64_t BeatSample(const SongRow& row, int64_t n);
int64_t SongSamples(const SongRow& row);

// Mono samples in [-1, 1], SongSamples(row) long. Deterministic for a given row.
std::vector<float> RenderSong(const SongRow& row);

// Encodes mono 44.1 kHz samples; quality in [-0.1, 1].
bool EncodeOgg(const std::vector<float>& samples, float quality, const std::string& title,
               std::vector<uint8_t>& out, std::string& error);

// Writes next to the target and renames over it, so an interrupted build never leaves half a file.
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tools
