#pragma once
// Replays: a session kept as what went into it, so it can be played again exactly. A replay holds
// the build's version, the random seed, the wall clock at the start, the stored preferences at the
// start, every input event with the frame it was handled in, the network status as it changed,
// the frame lengths of a session played in real time, and a check after every landing (landings
// and score) that the playback compares as it goes. The file is text, one item a line.
//
// The game records every session in memory; --record FILE writes it at the end, and the finish
// screen of a new best score writes it under the data folder (the last ten are kept). --replay FILE
// plays one back in fixed step; a file that is cut short, from another version or holds events
// no device could make is refused with its line number, and a playback that stops matching its
// checks says where.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Input.h"

class Replay {
public:
    static constexpr const char* kMagic = "TAPPORI REPLAY 1";
    static constexpr int kKeepBest = 10;
    static constexpr size_t kMaxEntries = 400000;  // ~80 minutes of steady dragging
    static constexpr int64_t kMaxFrames = 60ll * 60 * 60 * 12;

    struct Entry {
        enum class Kind : uint8_t { INPUT, NET, CHECK };
        int64_t frame = 0;
        Kind kind = Kind::INPUT;
        engine::InputEvent input;
        int32_t a = 0, b = 0;  // NET: status; CHECK: landings, score
    };
    struct Data {
        std::string version;
        uint32_t seed = 0;
        double wallStart = 0;
        bool fixedStep = true;
        std::vector<std::pair<std::string, int32_t>> ints;
        std::vector<std::pair<std::string, std::string>> texts;
        std::vector<Entry> entries;     // frame order
        std::vector<float> frameTimes;  // real-time sessions: the length of frame i + 1
        int64_t end = 0;                // the last frame
    };

    static const char* Version();  // this build's

    static std::string Write(const Data& data);
    // Refusals name the line: "line 12: key up for CONFIRM that was not held".
    static bool Parse(const std::string& text, Data& out, std::string& error);
    static bool Load(const std::string& path, Data& out, std::string& error);

    // Recording. Start after the preference store is open and before the scene is built.
    static void StartRecording();
    static void StopRecording();
    static bool Recording();
    static const Data& Recorded();
    // Once per frame after the frame's work: frame length, network, checks, a best score's replay.
    static void OnFrame();
    static bool Save(const std::string& path, std::string& error);
    // The folder of the best-score replays, and the file written for the last one ("" if none).
    static std::string BestFolder();
    static const std::string& LastBest();

    // Playback. Begin before the app starts (it sets the wall clock); Install once the
    // preference store is open and before the scene is built (it fills the store in memory).
    static void BeginPlayback(Data data);
    static void InstallPlayback();
    static bool Playing();
    // After each frame: compares the checks, then queues the next frame's events.
    static void OnPlaybackFrame();
    // "" while playing matches; else where it went apart.
    static const std::string& Desync();
    static void Reset();
};
