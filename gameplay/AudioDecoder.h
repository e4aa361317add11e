#pragma once
// Reads a player's audio file through libsndfile: WAV, FLAC, OGG Vorbis, OGG Opus and MP3, and
// nothing else, within stated bounds. The file is opened without following into devices or
// pipes (a FIFO named like a song would block the import forever) and read in chunks, so an
// hour-long file is refused from its header or, when the header lies, once it runs past the
// limit, never held whole in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;
struct SF_INFO;

class AudioDecoder {
public:
    struct Limits {
        uint64_t maxBytes = 300ull << 20;  // a quarter hour of 24-bit 96 kHz stereo WAV fits
        double maxSeconds = 15 * 60;
        double minSeconds = 3;  // too short to tell a tempo or to hop along
        int minRate = 8000, maxRate = 192000;
        int maxChannels = 8;
    };
    struct Info {
        std::string format;  // "WAV", "FLAC", "OGG Vorbis", "OGG Opus", "MP3"
        int sampleRate = 0;
        int channels = 0;
        double seconds = 0;  // from the header; the decoded length may differ
        std::string title;   // the file's own tags, as stored (any encoding)
        std::string artist;
    };

    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // False with a message fit for the player when the file is refused.
    bool Open(const std::string& path, const Limits& limits, std::string& error);
    // The same from bytes in memory (kept alive by the caller while decoding).
    bool OpenMemory(const uint8_t* data, size_t size, const Limits& limits, std::string& error);
    const Info& GetInfo() const { return info_; }

    // Up to `frames` frames, interleaved floats in [-1, 1]; 0 at the end. After the last frame,
    // Error() tells a damaged or truncated file (or one longer than the limit) from a clean end.
    size_t Read(float* interleaved, size_t frames);
    const std::string& Error() const { return error_; }
    double SecondsRead() const { return info_.sampleRate ? double(framesRead_) / info_.sampleRate : 0; }
    uint64_t FramesRead() const { return framesRead_; }
    uint64_t FramesExpected() const { return framesExpected_; }
    void Close();

    // Bytes of a user-facing text (tag or file name) as valid UTF-8: Latin-1 when they are not
    // UTF-8 already, control characters dropped, whitespace folded, at most `maxChars` characters.
    static std::string CleanText(const std::string& bytes, size_t maxChars);

    struct Memory {
        const uint8_t* data = nullptr;
        size_t size = 0, pos = 0;
    };

private:
    // After sf_open_*: false with the player's message, and closed, unless the opened file is a
    // format and shape the game imports within the limits.
    bool Check(const SF_INFO& sf, const Limits& limits, std::string& error);
    bool CutShort();

    SNDFILE* file_ = nullptr;
    int fd_ = -1;
    Memory memory_;
    Info info_;
    Limits limits_;
    uint64_t framesRead_ = 0, framesExpected_ = 0;
    bool ended_ = false;
    std::string error_;
};
