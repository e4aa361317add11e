/*
 * Holds the imported songs in memory and mirrors them in a JSON catalogue beside a folder of audio
 * files. The constructor fixes the paths, Load fills songs and scanned from disk, the lookups and
 * edits work on those two vectors, and Save writes both back as a whole. Edits to the lists reach
 * the catalogue file when Save is called, not before. Load judges rows one by one, so a bad row
 * costs one song and not the catalogue. Tidy compares the folder with the rows in memory, so it
 * belongs after Load.
 */
#include "gameplay/UserSongs.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "gameplay/AudioDecoder.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxFileBytes = 4u << 20;  // a thousand rows are ~300 KB
constexpr size_t kHashChars = 32;

// Accepts 36 characters: 32 lowercase hex digits and ".ogg". No slash can pass, so a path from the
// catalogue cannot point outside the songs folder. The size is tested first because the compare
// and the iterator range rely on it.
bool IsHashName(const std::string& path) {
    if (path.size() != kHashChars + 4 || path.compare(kHashChars, 4, ".ogg") != 0) return false;
    return std::all_of(path.begin(), path.begin() + kHashChars,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool Finite(double v) {
    return std::isfinite(v);
}

}  // namespace

// An empty dataDir means the persistent data folder. Nothing is created on disk here; Save makes
// the folder.
UserSongs::UserSongs(std::string dataDir) : dir_(std::move(dataDir)) {
    if (dir_.empty()) dir_ = engine::Resources::PersistentDataPath();
    file_ = dir_ + "/" + std::string(kFile);
    folder_ = dir_ + "/" + std::string(kFolder);
}

// Gives the first reason that applies. Duration is checked before Starttime, which is measured
// against it: with 180 s of audio a first beat at 0 or 179.9 passes and one at 180 does not. Both
// tempo limits are included, so 40 and 300 are accepted.
std::string UserSongs::RefusalReason(const UserSong& s) {
    if (!IsHashName(s.Path)) return "not a song file name";
    if (s.ID < kFirstId) return "ID " + std::to_string(s.ID) + " is not an imported song's";
    // Both comparisons are false for NaN, so without Finite it would pass.
    if (!Finite(s.BMP) || s.BMP < kMinBpm || s.BMP > kMaxBpm) return "tempo out of range";
    if (!Finite(s.Duration) || s.Duration < 1 || s.Duration > 3600) return "duration out of range";
    if (!Finite(s.Starttime) || s.Starttime < 0 || s.Starttime >= s.Duration)
        return "first beat out of range";
    if (!Finite(s.Confidence) || s.Confidence < 0 || s.Confidence > 1) return "confidence out of range";
    return {};
}

// Returns false when the file itself is unusable; a missing file is a normal first start, and
// dropped rows still give true. Both lists are emptied first, so after a false return they are
// empty rather than stale.
bool UserSongs::Load(std::string* setAside) {
    songs.clear();
    scanned.clear();
    std::error_code ec;
    if (!fs::exists(file_, ec)) return true;
    std::string text;
    const auto size = fs::file_size(file_, ec);
    std::string problem;
    // The size is checked before reading, so an oversized file is not pulled into memory.
    if (ec || size > kMaxFileBytes) {
        problem = ec ? ec.message() : "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    nlohmann::json doc;
    if (problem.empty()) {
        // With exceptions switched off a syntax error comes back as a discarded value, which is
        // then handled like any other wrong shape.
        doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("data") || !doc["data"].is_array())
            problem = "not an object with a \"data\" array";
    }
    if (!problem.empty()) {
        const std::string aside =
            file_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
        // Moving the file keeps its bytes, since the next Save writes to the same path. The
        // seconds in the new name tell it apart from files set aside earlier.
        fs::rename(file_, aside, ec);
        if (ec) {
            engine::Log::Error("IMPORT: [" + file_ + "] is damaged (" + problem +
                               ") and cannot be moved aside; your songs stay hidden this time");
        } else {
            engine::Log::Warning("IMPORT: [" + file_ + "] is damaged (" + problem + "), set aside as " +
                                 aside + "; the packaged songs play on");
        }
        if (setAside) *setAside = ec ? std::string() : aside;
        return false;
    }
    std::set<int32_t> ids;
    std::set<std::string> hashes;
    for (const auto& row : doc["data"]) {
        if (songs.size() >= kMaxSongs) {
            engine::Log::Warning("IMPORT: [" + file_ + "] holds more than " + std::to_string(kMaxSongs) +
                                 " songs; the rest are left out");
            break;
        }
        UserSong s;
        // at() and get() throw on a missing or wrongly typed member, and also when the row is no
        // object; the catch turns that into one lost row. Source and Confidence may be absent.
        try {
            s.ID = row.at("ID").get<int32_t>();
            s.Name = AudioDecoder::CleanText(row.at("Name").get<std::string>(), 48);
            s.Path = row.at("Path").get<std::string>();
            s.Hash = row.at("Hash").get<std::string>();
            s.Source = AudioDecoder::CleanText(row.value("Source", std::string()), 120);
            s.BMP = row.at("BMP").get<double>();
            s.Starttime = row.at("Starttime").get<double>();
            s.Duration = row.at("Duration").get<double>();
            s.Confidence = row.value("Confidence", 0.0);
        } catch (const std::exception& e) {
            engine::Log::Warning("IMPORT: [" + file_ + "] a row is unusable (" + e.what() + "), left out");
            continue;
        }
        std::string reason = RefusalReason(s);
        // insert gives false in second when the value was there before, so the later of two rows
        // with one ID or one hash is dropped. The disk is asked last, for rows that passed
        // everything else.
        if (reason.empty() && !ids.insert(s.ID).second) reason = "its ID is taken";
        if (reason.empty() && !hashes.insert(s.Hash).second) reason = "the same audio is listed already";
        if (reason.empty() && !fs::is_regular_file(folder_ + "/" + s.Path, ec)) reason = "its audio is gone";
        if (!reason.empty()) {
            engine::Log::Warning("IMPORT: [" + s.Name + "] left out: " + reason);
            continue;
        }
        if (s.Name.empty()) s.Name = "Imported song";
        songs.push_back(std::move(s));
    }
    if (doc.contains("scanned") && doc["scanned"].is_array()) {
        for (const auto& f : doc["scanned"]) {
            if (scanned.size() >= kMaxScanned) break;
            // An entry needs a name to be matched later; a missing size or time becomes 0.
            if (!f.is_object() || !f.contains("name") || !f["name"].is_string()) continue;
            ScannedFile sf;
            sf.name = f["name"].get<std::string>();
            sf.size = f.value("size", int64_t{0});
            sf.modified = f.value("modified", int64_t{0});
            scanned.push_back(std::move(sf));
        }
    }
    return true;
}

bool UserSongs::Save(std::string& error) const {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& s : songs)
        rows.push_back({{"ID", s.ID},
                        {"Name", s.Name},
                        {"Path", s.Path},
                        {"Hash", s.Hash},
                        {"Source", s.Source},
                        {"BMP", s.BMP},
                        {"Starttime", s.Starttime},
                        {"Duration", s.Duration},
                        {"Confidence", s.Confidence}});
    nlohmann::json files = nlohmann::json::array();
    for (const auto& f : scanned)
        files.push_back({{"name", f.name}, {"size", f.size}, {"modified", f.modified}});
    // Names from outside may hold any bytes; replacing keeps the file valid JSON whatever they are.
    const std::string text = nlohmann::json{{"data", rows}, {"scanned", files}}.dump(
        1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The result is not looked at: a folder that could not be made shows up as a failed write just
    // below.
    engine::MakeDirs(dir_);
    if (!engine::WriteFileAtomic(file_, text.data(), text.size())) {
        error = "[" + file_ + "] could not be written";
        return false;
    }
    return true;
}

// Needs songs as Load left them: with an empty list each hash-named file counts as an orphan and
// is deleted. For the same reason it must not run while an import has written its audio but not
// yet added its row. Apart from temporary files, other names are left alone.
int UserSongs::Tidy() const {
    int removed = engine::RemoveTemporaryFiles(folder_);
    std::error_code ec;
    std::set<std::string> named;
    for (const auto& s : songs) named.insert(s.Path);
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
        const std::string name = e.path().filename().string();
        // Audio whose import was killed between the file and its row; no row, no song.
        if (IsHashName(name) && !named.count(name) && e.is_regular_file(ec)) {
            fs::remove(e.path(), ec);
            ++removed;
        }
    }
    return removed;
}

// The pointer leads into songs, so it must not be kept across a change to that vector; null means
// not listed.
const UserSong* UserSongs::FindHash(const std::string& hash) const {
    for (const auto& s : songs)
        if (s.Hash == hash) return &s;
    return nullptr;
}

const UserSong* UserSongs::Find(int32_t id) const {
    for (const auto& s : songs)
        if (s.ID == id) return &s;
    return nullptr;
}

UserSong* UserSongs::Find(int32_t id) {
    for (auto& s : songs)
        if (s.ID == id) return &s;
    return nullptr;
}

// One above the highest ID in use, and gaps are not filled: no songs gives 10001, and 10001 with
// 10003 gives 10004.
int32_t UserSongs::NextId() const {
    int32_t id = kFirstId;
    for (const auto& s : songs) id = std::max(id, s.ID + 1);
    return id;
}

// The file goes first, while the row still names it, and a file already missing does not keep the
// row. The caller has to Save, or the row remains in the catalogue on disk.
bool UserSongs::Remove(int32_t id) {
    auto it = std::find_if(songs.begin(), songs.end(), [id](const UserSong& s) { return s.ID == id; });
    if (it == songs.end()) return false;
    std::error_code ec;
    fs::remove(folder_ + "/" + it->Path, ec);
    songs.erase(it);
    return true;
}

// url stays empty because the audio is local and found through folder. Tempo and times narrow from
// double to float here. "DEFAULT" is neither CURRENCY nor VIDEO, which makes the song free.
SongData UserSongs::ToSongData(const UserSong& s) const {
    SongData d;
    d.id = s.ID;
    d.title = s.Name;
    d.filename = s.Path;
    d.folder = folder_;
    d.bpm = static_cast<float>(s.BMP);
    d.start = static_cast<float>(s.Starttime);
    d.duration = static_cast<float>(s.Duration);
    d.unlockType = "DEFAULT";
    return d;
}

bool UserSongs::WasScanned(const ScannedFile& f) const {
    return std::any_of(scanned.begin(), scanned.end(), [&](const ScannedFile& s) {
        return s.name == f.name && s.size == f.size && s.modified == f.modified;
    });
}

// Keeps one entry per name with the latest at the end, so the front is the oldest and gives way
// when the list holds kMaxScanned entries.
void UserSongs::MarkScanned(const ScannedFile& f) {
    std::erase_if(scanned, [&](const ScannedFile& s) { return s.name == f.name; });
    if (scanned.size() >= kMaxScanned) scanned.erase(scanned.begin());
    scanned.push_back(f);
}
