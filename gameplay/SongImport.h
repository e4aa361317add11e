#pragma once
// One import of a player's audio file, from the file to a song the game can play: decode it,
// hash its bytes, find the tempo and the first beat, and write the audio as OGG Vorbis into the
// songs folder under its hash. Runs on a worker thread: nothing here touches the scene; progress
// and cancellation go through atomics the main thread reads and sets.
#include <atomic>
#include <string>
#include <vector>

#include "gameplay/AudioDecoder.h"
#include "gameplay/BeatTracker.h"

class SongImport {
public:
    struct Request {
        std::string path;                // the player's file, as given
        std::string folder;              // where the song's audio goes
        std::vector<std::string> known;  // hashes already imported
        AudioDecoder::Limits limits;
        float quality = 0.4f;  // Vorbis quality of the stored copy
    };
    struct Outcome {
        bool ok = false;
        bool duplicate = false;  // the same bytes were imported before (hash names the song)
        std::string error;       // why it was refused, for the player
        std::string hash;        // of the file's bytes
        std::string file;        // "<hash>.ogg", inside the folder
        std::string title;       // shown in the game
        std::string source;      // the file's own name, made safe to show
        std::string format;
        double seconds = 0;  // of audio decoded
        BeatTracker::Result beat;
    };

    static constexpr size_t kHashChars = 32;
    static constexpr size_t kTitleChars = 48;

    static Outcome Run(const Request& request, std::atomic<float>* progress = nullptr,
                       const std::atomic<bool>* cancel = nullptr);
    // The first kHashChars hex digits of the SHA-256 of the file's bytes; empty with `error`.
    static std::string HashFile(const std::string& path, uint64_t maxBytes, std::string& error);
    // The title to show: the tag when it has one, else the file name without its extension.
    static std::string Title(const std::string& tag, const std::string& path);
};
