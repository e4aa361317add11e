#include "gameplay/ControllerSongs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "application/Controller.h"
#include "application/Environment.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Web.h"
#include "framework/Music.h"
#include "framework/Storage.h"
#include "framework/Tweens.h"
#include "gameplay/ResouceDownloadWithCache.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "screens/Process.h"

namespace {

constexpr const char* kPackaged = "packaged";
constexpr const char* kCache = "cache";
constexpr const char* kDownload = "download";
constexpr const char* kImported = "imported";

using CachingType = ResouceDownloadWithCache::CachingType;

// stat() on the text itself: a filesystem path would copy it into heap blocks of its own.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

constexpr size_t kKeptPath = 512;  // room in the kept paths and addresses

std::string Reserved(size_t n) {
    std::string s;
    s.reserve(n);
    return s;
}
// Kept buffers, made with the program (main thread).
std::string gJoined = Reserved(kKeptPath);
std::string gPackagedUrl = Reserved(kKeptPath * 3);  // escaping may triple a path
std::string gCached = Reserved(kKeptPath);

// A folder and a file name joined in a kept buffer.
const std::string& Joined(const std::string& folder, const std::string& name) {
    gJoined.assign(folder).append("/").append(name);
    return gJoined;
}

// The file:// address of a packaged song, in a kept buffer (main thread).
const std::string& PackagedUrl(const std::string& filename) {
    engine::Web::FileUrl(Joined(engine::Resources::StreamingAssetsPath(), filename), gPackagedUrl);
    return gPackagedUrl;
}

}  // namespace

ControllerSongs* ControllerSongs::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("ControllerSongs", parent);
    auto* songs = go->AddComponent<ControllerSongs>();
    songs->autocreate = true;
    engine::GameObject* music = scene.CreateObject("Music", go);
    auto* source = music->AddComponent<engine::AudioSource>();
    source->music = true;
    songs->source = source;
    songs->location_.reserve(kKeptPath * 3);
    songs->cachePath_.reserve(kKeptPath);
    songs->loadTitle_.reserve(64);
    return songs;
}

bool ControllerSongs::IsPlainFileName(const std::string& path) {
    return engine::IsPlainFileName(path);
}

SongData ControllerSongs::ToSongData(const SongInfo& row, const std::string& cdnBase) {
    SongData d;
    d.id = row.ID;
    d.title = row.Name;
    std::string base = cdnBase;
    if (!base.empty() && base.back() != '/') base += '/';
    // The name is one encoded segment: whatever it holds, the address stays under "Songs/".
    d.url = base + "Songs/" + engine::Web::EscapeSegment(row.Path);
    d.filename = row.Path;
    d.bpm = static_cast<float>(row.BMP);
    d.start = row.Starttime;
    d.duration = static_cast<float>(row.Duration);
    d.unlockType = row.UnlockType;
    return d;
}

int32_t ControllerSongs::WrapIndex(int32_t index, size_t count) {
    if (count == 0) return 0;
    const auto n = static_cast<int64_t>(count);
    return static_cast<int32_t>(((static_cast<int64_t>(index) % n) + n) % n);
}

std::string ControllerSongs::PackagedPath(const std::string& filename) {
    return engine::Web::FileUrl(engine::Resources::StreamingAssetsPath() + "/" + filename);
}

size_t ControllerSongs::LargestPackagedSong() const {
    size_t largest = 0;
    for (const SongData& song : leves) {
        struct stat st {};
        if (!song.folder.empty() || !IsPlainFileName(song.filename) ||
            ::stat(Joined(engine::Resources::StreamingAssetsPath(), song.filename).c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        largest = std::max(largest, static_cast<size_t>(st.st_size));
    }
    return largest;
}

bool ControllerSongs::PackagedExists(const std::string& filename) {
    return IsPlainFileName(filename) && IsFile(Joined(engine::Resources::StreamingAssetsPath(), filename));
}

SongList ControllerSongs::LoadSongFromText(const std::string& text) {
    return Json::FromText<SongList>("{ \"data\": " + text + "}", "remote songs");
}

std::string ControllerSongs::RefusalReason(const SongInfo& row) {
    if (!IsPlainFileName(row.Path)) return "not a plain file name";
    // The beat time is 60 / tempo: a tempo of 0 or less would stretch or reverse every hop, and
    // one outside the playable range makes hops no player can follow.
    if (row.BMP <= 0) return "tempo " + std::to_string(row.BMP) + " is not a tempo";
    if (row.BMP < kMinTempo || row.BMP > kMaxTempo)
        return "tempo " + std::to_string(row.BMP) + " is outside " + std::to_string(kMinTempo) + ".." +
               std::to_string(kMaxTempo) + " BPM";
    if (!std::isfinite(row.Starttime) || row.Starttime < 0 || row.Starttime > kMaxSeconds)
        return "start time " + std::to_string(row.Starttime) + " is outside 0.." +
               std::to_string(kMaxSeconds) + " s";
    if (row.Duration < 0 || row.Duration > kMaxSeconds)
        return "duration " + std::to_string(row.Duration) + " is outside 0.." + std::to_string(kMaxSeconds) +
               " s";
    return {};
}

void ControllerSongs::SetList(SongList list) {
    const std::string cdn = Settings::GetCdnBaseUrl();
    songList.data.clear();
    leves.clear();
    songList.data.reserve(list.data.size());
    leves.reserve(list.data.size());
    std::string songsBase = cdn;
    if (!songsBase.empty() && songsBase.back() != '/') songsBase += '/';
    songsBase += "Songs/";
    for (auto& row : list.data) {
        std::string reason = RefusalReason(row);
        SongData song = ToSongData(row, cdn);
        // The built address is checked as well as the name: it must stay under the songs folder.
        if (reason.empty() && !engine::Web::IsUrlInside(songsBase, song.url))
            reason = "its address leaves " + songsBase;
        if (!reason.empty()) {
            engine::Log::Warning("SONGS: [" + row.Path + "] refused: " + reason);
            continue;
        }
        leves.push_back(std::move(song));
        songList.data.push_back(std::move(row));
    }
}

bool ControllerSongs::CheckPackagedCatalogue(std::string& error) {
    const std::string file = "Json/" + std::string(kCatalogue) + ".json";
    SongList list;
    try {
        list = Json::Get<SongList>(std::string(kCatalogue));
    } catch (const std::exception& e) {
        error = std::string("SONGS: [") + file + "] " + e.what();
        return false;
    }
    for (const auto& row : list.data)
        if (RefusalReason(row).empty()) return true;
    error = "SONGS: [" + file + "] holds no playable song (" + std::to_string(list.data.size()) +
            " rows, none with a plain file name and a tempo of " + std::to_string(kMinTempo) + " to " +
            std::to_string(kMaxTempo) + " BPM)";
    return false;
}

void ControllerSongs::LoadListSong() {
    const std::string key = Settings::GetSongConfig();
    const std::string text = key.empty() ? std::string() : RemoteConfig::Parameters::GetString(key, "");
    if (!text.empty()) {
        std::string reason;
        try {
            SetList(LoadSongFromText(text));
            if (!leves.empty()) {
                AppendUserSongs();
                return;
            }
            reason = "no songs";
        } catch (const std::exception& e) {
            reason = e.what();
        }
        engine::Log::Warning("SONGS: remote catalogue [" + key + "] unusable (" + reason +
                             "), using the packaged catalogue");
    }
    try {
        SetList(Json::Get<SongList>(std::string(kCatalogue)));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SONGS: ") + e.what());
        SetList({});
    }
    if (leves.empty()) engine::Log::Error("SONGS: [" + std::string(kCatalogue) + "] holds no songs");
    AppendUserSongs();
}

void ControllerSongs::AppendUserSongs() {
    catalogueCount_ = leves.size();
    const std::string data = engine::Resources::PersistentDataPath();
    if (data.empty()) return;
    user = UserSongs(data);
    user.Load();
    user.Tidy();
    for (const auto& s : user.songs) leves.push_back(user.ToSongData(s));
    userSelected = Storage::GetInt(kUserSelectedKey);
    if (userSelected && !user.Find(userSelected)) userSelected = 0;
}

int32_t ControllerSongs::UserIndex(int32_t id) const {
    for (size_t i = catalogueCount_; i < leves.size(); ++i)
        if (leves[i].id == id) return static_cast<int32_t>(i);
    return -1;
}

int32_t ControllerSongs::SelectedIndex(int32_t catalogueIndex) const {
    const int32_t i = userSelected ? UserIndex(userSelected) : -1;
    return i >= 0 ? i : catalogueIndex;
}

void ControllerSongs::SelectUserSong(int32_t id) {
    userSelected = id > 0 && UserIndex(id) >= 0 ? id : 0;
    Storage::SetInt(kUserSelectedKey, userSelected);
    Storage::Save();
}

bool ControllerSongs::AddUserSong(const UserSong& song, std::string& error) {
    user.songs.push_back(song);
    if (!user.Save(error)) {
        user.songs.pop_back();
        return false;
    }
    leves.push_back(user.ToSongData(song));
    return true;
}

bool ControllerSongs::UpdateUserSong(int32_t id, double bpm, double start, std::string& error) {
    UserSong* s = user.Find(id);
    const int32_t i = UserIndex(id);
    if (!s || i < 0) {
        error = "no such song";
        return false;
    }
    UserSong changed = *s;
    changed.BMP = bpm;
    changed.Starttime = start;
    error = UserSongs::RefusalReason(changed);
    if (!error.empty()) return false;
    const UserSong before = *s;
    *s = changed;
    if (!user.Save(error)) {
        *s = before;
        return false;
    }
    leves[static_cast<size_t>(i)] = user.ToSongData(changed);
    return true;
}

bool ControllerSongs::RemoveUserSong(int32_t id, std::string& error) {
    const int32_t i = UserIndex(id);
    const UserSong* s = user.Find(id);
    if (!s || i < 0) {
        error = "no such song";
        return false;
    }
    const UserSong kept = *s;
    // The row goes first: a kill between the two leaves an orphan file, which the next start
    // removes, never a row without audio.
    std::erase_if(user.songs, [id](const UserSong& u) { return u.ID == id; });
    if (!user.Save(error)) {
        user.songs.push_back(kept);
        return false;
    }
    std::error_code ec;
    std::filesystem::remove(user.SongsFolder() + "/" + kept.Path, ec);
    leves.erase(leves.begin() + i);
    if (userSelected == id) SelectUserSong(0);
    return true;
}

void ControllerSongs::Swap() {
    const int32_t index = RemoteConfig::Parameters::GetInt(std::string(kSwapKey), 0);
    // Only the catalogue's own rows swap; the player's songs keep their places after them.
    const size_t rows = std::min(catalogueCount_ ? catalogueCount_ : leves.size(), leves.size());
    if (index <= 0 || static_cast<size_t>(index) >= rows) return;
    std::swap(leves[0], leves[static_cast<size_t>(index)]);
    leves[static_cast<size_t>(index)].unlockType = std::string(kFreeUnlock);
}

const SongData& ControllerSongs::GetCurrentLevel() const {
    static const SongData none;
    if (leves.empty()) return none;
    const int32_t index = controller && controller->environment ? controller->environment->index.song : 0;
    return leves[static_cast<size_t>(WrapIndex(index, leves.size()))];
}

bool ControllerSongs::IsAvailableOffline(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(leves.size())) return false;
    const SongData& song = leves[static_cast<size_t>(index)];
    if (!song.folder.empty())
        return IsPlainFileName(song.filename) && IsFile(Joined(song.folder, song.filename));
    if (PackagedExists(song.filename)) return true;
    if (song.id <= 0) return false;
    ResouceDownloadWithCache::CachePath(song.url, song.id, CachingType::AUDIO, gCached);
    return IsFile(gCached);
}

void ControllerSongs::DownloadSong(engine::Action a, engine::Action a2) {
    action = std::move(a);
    action2 = std::move(a2);
    LoadSong();
}

void ControllerSongs::LoadSong() {
    retried_ = false;
    Begin();
}

void ControllerSongs::Begin() {
    const int32_t gen = ++generation_;
    request_.reset();
    lastTraced_ = 0;
    if (leves.empty()) {
        // Nothing to load; the flow that waits on the load still goes on.
        // Nothing to load; the flow that waits on the load still goes on, silent, even though
        // no process popup was shown for it.
        engine::Log::Error("SONGS: no songs to load, going on in silence");
        loading_ = false;
        if (source) {
            source->Stop();
            source->clip = nullptr;
        }
        RunCallbacks();
        timeLast = 0;
        return;
    }
    const SongData& song = GetCurrentLevel();
    loading_ = true;
    loadId_ = song.id;
    loadTitle_ = song.title;
    Popups::Process* process = controller ? controller->popups.process : nullptr;
    auto located = [this, gen](bool present, const std::string& path) {
        if (gen == generation_) OnLocation(present, path);
    };

    const bool imported = !song.folder.empty() && IsPlainFileName(song.filename);
    if (imported || PackagedExists(song.filename)) {
        // The player's own songs are read from their folder just as packaged ones are.
        loadSource_ = imported ? kImported : kPackaged;
        cachePath_.clear();
        TraceLoad(0, false, true);
        if (imported)
            engine::Web::FileUrl(Joined(song.folder, song.filename), location_);
        else
            location_.assign(PackagedUrl(song.filename));
        // The popup keeps its own copy; an answer given at once reads location_ before any write.
        const std::string& path = location_;
        if (process)
            process->Show(Popups::Process::Type::LOADING, located, song.id, path);
        else
            located(true, path);
        return;
    }

    ResouceDownloadWithCache::CachePath(song.url, song.id, CachingType::AUDIO, cachePath_);
    loadSource_ = song.id > 0 && IsFile(cachePath_) ? kCache : kDownload;
    TraceLoad(0, false, true);
    auto progress = [this, gen](float p) {
        if (gen == generation_) OnDownloadProgress(p);
    };
    if (process) {
        process->Show(Popups::Process::Type::DOWNLOAD, located, song.id, song.url, progress);
    } else if (auto* cache = ResouceDownloadWithCache::Instance()) {
        cache->CoroutineLoadFromCacheOrDownload(
            song.url, song.id, CachingType::AUDIO, progress,
            [located](std::shared_ptr<engine::WebRequest>, const std::string& path) { located(true, path); });
    } else {
        located(true, "");
    }
}

void ControllerSongs::OnLocation(bool present, const std::string& path) {
    if (loadSource_ == kPackaged || loadSource_ == kImported) {
        LoadAudio(path);
        return;
    }
    // A download the cache could not keep plays from its bytes: the player still gets the song.
    if (auto* cache = ResouceDownloadWithCache::Instance(); cache && present)
        if (auto unsaved = cache->TakeUnsaved(path)) {
            request_ = std::move(unsaved);
            return;
        }
    // An empty path stays "file:///", which names a folder and fails.
    engine::Web::FileUrl(present ? std::string_view(path) : std::string_view(), location_);
    LoadAudio(location_);
}

void ControllerSongs::LoadAudio(const std::string& location) {
    request_ = engine::WebRequest::Get(location);
}

void ControllerSongs::Update() {
    if (request_ && request_->IsDone()) OnAudio();
    KeepInLoop();
}

double ControllerSongs::LoopLength(const SongData& song, double fileLength) {
    if (song.bpm <= 0) return 0;
    const double beat = 60.0 / song.bpm;
    const double start = song.start;
    const double fileEnd = fileLength > 0 ? fileLength - kLoopMargin : 0;
    double end = song.duration;
    // A duration at or before the start, or past the file, would loop nothing or run out.
    if (fileLength > 0 && (end <= start || end > fileEnd)) end = fileEnd;
    // The 1e-6 keeps a span of exactly n beats from rounding down to n - 1.
    const double beats = std::max(1.0, std::floor((end - start) / beat + 1e-6));
    if (fileLength > 0 && start + beat > fileLength) return 0;
    return beats * beat;
}

void ControllerSongs::KeepInLoop() {
    // While a load is on, the source may still hold the previous song's clip.
    if (loading_ || !source || !source->clip || !source->IsPlaying()) return;
    // A fade-out plays on where it stands: the next run starts from `timeLast`, taken as the
    // pause began, and Play() must still see a position past the duration to restart at `start`.
    if (pausing_ && fade_.IsActive()) return;
    const SongData& song = GetCurrentLevel();
    const double loop = LoopLength(song, source->clip->Length());
    if (loop <= 0) return;
    const double now = source->GetTime();
    if (now < song.start + loop) return;
    // Back by whole loops, hence whole beats: the beat phase is unchanged.
    source->SetTime(song.start + std::fmod(now - song.start, loop));
}

void ControllerSongs::OnAudio() {
    std::shared_ptr<engine::WebRequest> request = std::move(request_);
    request_.reset();
    const SongData& song = GetCurrentLevel();
    double length = 0;
    const bool decodes =
        !request->Failed() && engine::AudioClip::Decodes(request->Bytes(), song.filename, length);

    if (!decodes) {
        std::error_code ec;
        if (loadSource_ == kCache && !retried_) {
            // A cached copy that no longer decodes is damaged: fetch it once more.
            engine::Log::Warning("SONGS: [" + song.filename + "] cached copy " + cachePath_ +
                                 " is damaged, removing it and downloading again");
            std::filesystem::remove(cachePath_, ec);
            retried_ = true;
            Begin();
            return;
        }
        // A download that is not audio must not be read back as the song's copy next time.
        if (loadSource_ != kPackaged && !cachePath_.empty()) std::filesystem::remove(cachePath_, ec);
        engine::Log::Warning("SONGS: [" + song.filename + "] could not be loaded (" +
                             (request->Failed() ? request->Error() : std::string("not audio")) +
                             "), playing silence");
    }
    if (source) source->Stop();
    std::shared_ptr<engine::AudioClip> clip;
    if (decodes) {
        // The songs' clip is filled again in place, its buffer as large as the largest song yet,
        // unless something besides this controller and its source still holds it.
        const long holders = 1 + (source && source->clip == song_ ? 1 : 0);
        if (song_ && song_.use_count() == holders)
            song_->Replace(request->Bytes(), song.filename, length);
        else
            song_ = engine::AudioClip::FromDecoded(request->Bytes(), song.filename, length);
        // Room for the largest packaged song from the first load on; only a larger download or
        // imported song grows the buffer again, once.
        if (!reserved_) song_->Reserve(LargestPackagedSong());
        reserved_ = true;
        clip = song_;
    }
    if (source) {
        source->clip = clip;
        if (source->gameObject) source->gameObject->tag = std::string(kMusicTag);
    }
    loading_ = false;
    TraceLoad(100, true, clip != nullptr);
    OnLoadSongFinish();
}

void ControllerSongs::OnLoadSongFinish() {
    Popups::Process* process = controller ? controller->popups.process : nullptr;
    if (!process || process->IsCreated()) RunCallbacks();
    timeLast = GetCurrentLevel().start;
}

void ControllerSongs::RunCallbacks() {
    // One-shot: a later LoadSong must not run the start-up steps again.
    engine::Action a2 = std::move(action2);
    engine::Action a = std::move(action);
    action2 = nullptr;
    action = nullptr;
    if (a2) a2();
    if (a) {
        Delay(this, kFinishDelay);
        Finish(this, std::move(a));
        Sequence(this);
    }
}

void ControllerSongs::OnDownloadProgress(float p) {
    if (loadSource_ != kDownload) return;
    const int32_t reached = static_cast<int32_t>(std::floor(p * 100.0f + 1e-4f)) / 10 * 10;
    while (lastTraced_ + 10 <= reached && lastTraced_ + 10 < 100) {
        lastTraced_ += 10;
        TraceLoad(lastTraced_, false, true);
    }
}

void ControllerSongs::TraceLoad(int32_t progress, bool end, bool ok) {
    if (!engine::Trace::Enabled()) return;
    nlohmann::json fields = {
        {"id", loadId_}, {"title", loadTitle_}, {"source", loadSource_}, {"progress", progress}};
    fields["phase"] = end ? "end" : (progress == 0 ? "start" : "progress");
    if (end) fields["ok"] = ok;
    engine::Trace::Event("song", std::move(fields));
}

void ControllerSongs::Play() {
    try {
        if (!source) return;
        const SongData& song = GetCurrentLevel();
        if (source->GetTime() > song.duration) timeLast = song.start;
        source->SetTime(timeLast);
        fade_.Kill();
        pausing_ = false;
        held_ = false;
        fade_ = Music::Fade(source, kFade, 0, 1);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SONGS: play failed: ") + e.what());
    }
}

void ControllerSongs::Pause() {
    try {
        if (!source) return;
        timeLast = static_cast<float>(source->GetTime());
        // A fade still running (a pause right after a start) must not finish over this one.
        fade_.Kill();
        // The stop is set on the fade itself: a callback that small fits the tween's own
        // storage, where Fade's wrapper around an action would be a heap block at every pause.
        fade_ = Music::Fade(source, kFade, 1, 0);
        if (fade_.IsActive()) fade_.OnComplete([s = source] { s->Pause(); });
        pausing_ = true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SONGS: pause failed: ") + e.what());
    }
}

void ControllerSongs::Resume() {
    try {
        if (!source) return;
        fade_.Kill();
        pausing_ = false;
        fade_ = Music::Fade(source, kFade, 0, 1);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SONGS: resume failed: ") + e.what());
    }
}

void ControllerSongs::Hold() {
    if (held_ || !source || !source->IsPlaying() || pausing_) return;
    held_ = true;
    heldAt_ = source->GetTime();
    fade_.Kill();
    // A short fade in unscaled time (an ad stops game time), then the stop; the song goes on
    // from heldAt_, so the few milliseconds of the fade are heard again after the resume.
    fade_ = Music::Fade(source, kHoldFade, source->volume, 0);
    if (fade_.IsActive()) fade_.OnComplete([s = source] { s->Pause(); });
    if (fade_.IsActive())
        fade_.SetUpdate(true);
    else
        source->Pause();
}

void ControllerSongs::Release() {
    if (!held_) return;
    held_ = false;
    if (!source) return;
    fade_.Kill();
    source->Pause();
    source->SetTime(heldAt_);
    fade_ = Music::Fade(source, kReleaseFade, 0, 1);
}
