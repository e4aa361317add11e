#pragma once
// The player's own songs: a small JSON catalogue beside the preferences ("songs.json") and the
// audio in "Songs/" next to it, one OGG Vorbis file per song named after a hash of the bytes it
// was imported from, so the same file imported twice is one song. Written whole through a
// temporary file and a rename, after the audio is in place: a killed import leaves no half row.
// A catalogue that does not parse is set aside and the game goes on with the packaged songs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/SongInfo.h"

struct UserSong {
    int32_t ID = 0;
    std::string Name;    // from the tags, else the file name
    std::string Path;    // "<hash>.ogg" under the songs folder
    std::string Hash;    // of the imported file's bytes
    std::string Source;  // the imported file's name, for the log and the editor
    double BMP = 0;      // beats per minute, fractional: a real track rarely sits on a whole number
    double Starttime = 0;
    double Duration = 0;  // seconds of audio
    double Confidence = 0;
};

// A file of the music folder that was looked at, imported or not, so a start does not redo it.
struct ScannedFile {
    std::string name;
    int64_t size = 0, modified = 0;
};

class UserSongs {
public:
    static constexpr std::string_view kFile = "songs.json";
    static constexpr std::string_view kFolder = "Songs";
    static constexpr int32_t kFirstId = 10001;  // clear of the packaged catalogue's IDs
    static constexpr size_t kMaxSongs = 1000;
    static constexpr size_t kMaxScanned = 5000;
    static constexpr double kMinBpm = 40, kMaxBpm = 300;

    std::vector<UserSong> songs;
    std::vector<ScannedFile> scanned;

    // dataDir: the persistent data folder (the catalogue and the songs folder go inside).
    explicit UserSongs(std::string dataDir = {});
    const std::string& CatalogueFile() const { return file_; }
    const std::string& SongsFolder() const { return folder_; }

    // Reads the catalogue; rows that are unusable or whose audio is gone are dropped with a
    // log line. A file that does not parse is set aside (false, `setAside` names where).
    bool Load(std::string* setAside = nullptr);
    bool Save(std::string& error) const;
    // Removes temporary files a killed import left and audio no row names.
    int Tidy() const;

    const UserSong* FindHash(const std::string& hash) const;
    const UserSong* Find(int32_t id) const;
    UserSong* Find(int32_t id);
    int32_t NextId() const;
    bool Remove(int32_t id);  // the row and its audio

    // Why a row read from the file cannot be used, or empty.
    static std::string RefusalReason(const UserSong& song);
    SongData ToSongData(const UserSong& song) const;
    bool WasScanned(const ScannedFile& f) const;
    void MarkScanned(const ScannedFile& f);

private:
    std::string dir_, file_, folder_;
};
