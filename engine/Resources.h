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

    // Packaged textures are authored for the design resolution and uploaded at the size they are
    // drawn: `scale` is the design-to-window ratio of the letter-box, never above 1 (textures are
    // never enlarged), 1 for a bad or missing size.
    static float TextureScale(int windowWidth, int windowHeight, float designWidth, float designHeight);
    struct Size {
        int width = 0, height = 0;
    };
    // Each side scaled and rounded, at least one pixel; unchanged when scale is not below 1.
    static Size TextureUploadSize(int width, int height, float scale);
    // Only the world's textures (balls and plates, seen small and at a slant) get a mip chain;
    // UI sprites are drawn near their own size and need none.
    static bool TextureHasMips(const std::string& path);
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
