#pragma once
// Packaged data and the per-user folders. Paths follow the XDG base directories unless a
// profile folder is given (then saves, cache and logs all live under it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct Texture;

class Resources {
public:
    // dataDir: the packaged data folder; profileDir: empty for the XDG defaults, which then hold
    // the game's files in a folder named `folder`.
    static void Init(const std::string& dataDir, const std::string& profileDir,
                     const std::string& folder = "game");
    static const std::string& DataPath();             // packaged data root
    static const std::string& StreamingAssetsPath();  // packaged streaming assets (songs)
    static const std::string& PersistentDataPath();   // saves
    static const std::string& TemporaryCachePath();   // downloads
    static const std::string& LogPath();              // log folder

    // A text resource by name without extension, e.g. LoadText("Json/structure.songs").
    static std::optional<std::string> LoadText(const std::string& name);
    static std::optional<std::vector<uint8_t>> LoadBytes(const std::string& absolutePath);
    // A texture by resource path ("Balls/2002" -> <data>/Textures/Balls/2002.png). A missing
    // file gives the fallback texture (magenta checker) and one log line per path.
    static Texture* LoadTexture(const std::string& path);
    static Texture* WhiteTexture();
    static Texture* FallbackTexture();
    static bool TextureExists(const std::string& path);
    static void UnloadAll();
};

// Writes the whole file next to the target and renames it over, so a reader never sees half.
// The temporary file is "<path>.tmp-<pid>"; RemoveTemporaryFiles clears those a killed write left.
// With `error` given, a failure is described there instead of logged.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
// Removes the "*.tmp-<pid>" files of processes that are gone from folder; returns how many.
int RemoveTemporaryFiles(const std::string& folder);

// A name from outside (a catalogue row, a remote value) that can only name a file directly inside
// its folder: not empty, not "." or "..", no separator, NUL or control character, and still so
// after every round of percent-decoding.
bool IsPlainFileName(std::string_view name);
// True when path, with its dot segments and existing links resolved, lies inside folder.
bool IsPathInside(const std::string& folder, const std::string& path);
bool MakeDirs(const std::string& path);

}  // namespace engine
