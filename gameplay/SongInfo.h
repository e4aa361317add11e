#pragma once
// The song catalogue: rows as authored (packaged "structure.songs" or the remote value) and the
// runtime record every other part reads (tempo, start offset, duration, where the audio lives).
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Json.h"

// One catalogue row; members in the catalogue's own names and order.
struct SongInfo {
    int32_t ID = 0;  // also the cache version of the audio file
    std::string Name;
    std::string Path;  // plain file name under "Songs/" and the packaged streaming assets
    int32_t BMP = 0;   // beats per minute
    float Starttime = 0;
    int32_t Duration = 0;    // play wraps back to Starttime after this many seconds
    int32_t Value = 0;       // price or number of videos, read by the store
    std::string UnlockType;  // "CURRENCY", "VIDEO" or anything else for a free song
};
TAPPORI_JSON(SongInfo, ID, Name, Path, BMP, Starttime, Duration, Value, UnlockType)

struct SongList {
    std::vector<SongInfo> data;
};
TAPPORI_JSON(SongList, data)

// The runtime song, one per catalogue row in row order.
struct SongData {
    int32_t id = 0;
    std::string title;
    std::string url;  // CDN base + "Songs/" + filename
    std::string filename;
    std::string folder;  // an imported song's audio folder; empty for catalogue songs
    float bpm = 0;
    float start = 0;
    float duration = 0;
    std::string unlockType;
};
