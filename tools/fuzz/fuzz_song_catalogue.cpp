// The song catalogue as text: the remote value (a bare array of rows) and the packaged file
// (an object with "data"), then the rows turned into the runtime song records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "framework/Json.h"
#include "gameplay/ControllerSongs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetQuiet(true), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        SongList list = ControllerSongs::LoadSongFromText(text);
        for (const auto& row : list.data) {
            (void)ControllerSongs::IsPlainFileName(row.Path);
            (void)ControllerSongs::ToSongData(row, "https://cdn.example/");
        }
    } catch (const std::exception&) {
    }
    try {
        SongList list = Json::FromText<SongList>(text, "structure.songs");
        for (const auto& row : list.data) (void)ControllerSongs::ToSongData(row, "");
    } catch (const std::exception&) {
    }
    return 0;
}
