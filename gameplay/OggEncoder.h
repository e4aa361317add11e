#pragma once
// Streams PCM into an OGG Vorbis file: imported songs are kept in the one format the player's
// whole path (clip probe, mixer, seeks to the sample, the fixed-step virtual clock) handles,
// cut from the very samples the beat analysis heard.
#include <cstddef>
#include <cstdio>
#include <string>

class OggEncoder {
public:
    OggEncoder() = default;
    ~OggEncoder();
    OggEncoder(const OggEncoder&) = delete;
    OggEncoder& operator=(const OggEncoder&) = delete;

    // channels 1 or 2; quality in [-0.1, 1] (0.4 is about 128 kbit/s for stereo).
    bool Open(const std::string& path, int sampleRate, int channels, float quality, const std::string& title,
              std::string& error);
    // Interleaved frames.
    bool Write(const float* interleaved, size_t frames);
    // Flushes the stream and syncs the file to disk; false when anything failed on the way.
    bool Close(std::string& error);
    void Abandon();  // closes without finishing (the caller removes the file)

private:
    bool Drain();
    bool Put(const unsigned char* data, long size);
    struct State;
    State* s_ = nullptr;
    std::FILE* file_ = nullptr;
    int channels_ = 0;
    bool failed_ = false;
};
