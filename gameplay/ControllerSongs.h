#pragma once
// The song list levels are played to, the current song, the loading of its audio (packaged, or
// downloaded once and kept in the cache) behind the process popup, and the music's fades as runs
// start, pause and resume.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/Entity.h"
#include "gameplay/SongInfo.h"
#include "gameplay/UserSongs.h"

namespace engine {
class AudioClip;
class AudioSource;
class WebRequest;
}  // namespace engine

class ControllerSongs : public Entity {
public:
    static constexpr std::string_view kSwapKey = "swap_song_index";
    static constexpr std::string_view kCatalogue = "structure.songs";
    static constexpr std::string_view kMusicTag = "music";
    static constexpr std::string_view kUserSelectedKey = "songs.user.selected";
    static constexpr std::string_view kFreeUnlock = "DEFAULT";
    static constexpr float kFade = 2.0f;         // music fades in and out over this
    static constexpr float kFinishDelay = 2.0f;  // from a loaded song to `action`
    static constexpr float kHoldFade = 0.08f;    // out at a pause: long enough not to click
    static constexpr float kReleaseFade = 0.4f;  // back in after it
    // Kept clear of the file's end by the music loop when the catalogue's duration is unusable.
    static constexpr double kLoopMargin = 0.5;
    // A catalogue row plays only with a tempo in this range (BPM) and a start and duration of
    // at most kMaxSeconds.
    static constexpr int32_t kMinTempo = 40;
    static constexpr int32_t kMaxTempo = 300;
    static constexpr int32_t kMaxSeconds = 3600;

    engine::AudioSource* source = nullptr;  // the music source (child "Music", music = true)
    SongList songList;                      // the catalogue rows that made `leves`
    std::vector<SongData> leves;            // index = the song index used everywhere else
    UserSongs user;                         // the player's imported songs, after the catalogue in `leves`
    int32_t userSelected = 0;               // ID of the imported song in use, 0: a catalogue song
    float timeLast = 0;                     // remembered play position, seconds
    engine::Action action;                  // completion callbacks of the load in progress
    engine::Action action2;

    static ControllerSongs* Build(engine::Scene& scene, engine::GameObject* parent);

    // The remote catalogue when set and usable, else the packaged one.
    void LoadListSong();
    // A bare JSON array of rows as a catalogue; throws std::runtime_error when it does not map.
    static SongList LoadSongFromText(const std::string& text);
    void Swap();
    // The environment's current song index modulo the count (an empty record without songs).
    const SongData& GetCurrentLevel() const;
    void DownloadSong(engine::Action action, engine::Action action2 = nullptr);
    void LoadSong();
    void Play();
    void Pause();
    void Resume();
    // The run pauses (popup, ad, focus, revive): a song that plays stops where it is and goes
    // on from exactly there at Release(), so the hop and the beat stay together. A song that was
    // already fading out or stopped is left alone and stays so.
    void Hold();
    void Release();
    bool IsHeld() const { return held_; }
    // The paused run ends without a resume: the held song stays stopped.
    void Reset() { held_ = false; }
    void OnStart() override {}
    void OnMenu() { held_ = false; }
    void OnLoadSongFinish();

    // Advances the audio request of a load and keeps the playing music inside its loop.
    void Update() override;

    // The length of the music loop that starts at `start`: the most whole beats that fit before
    // `duration`, or before the file's end less kLoopMargin when `duration` is not past `start`
    // or lies beyond the file; at least one beat. 0 (no loop) without a tempo or when not even
    // one beat fits in the file after `start`. fileLength <= 0: the file's length is unknown.
    static double LoopLength(const SongData& song, double fileLength);

    // A catalogue Path that can only name a file inside its folder, after any percent-decoding.
    static bool IsPlainFileName(const std::string& path);
    static SongData ToSongData(const SongInfo& row, const std::string& cdnBase);
    // Index modulo count, never negative.
    static int32_t WrapIndex(int32_t index, size_t count);
    // "file://" + streaming assets + "/" + filename.
    static std::string PackagedPath(const std::string& filename);
    static bool PackagedExists(const std::string& filename);
    // Why a row cannot be played (an unsafe path, a tempo, start or duration out of range), or
    // empty when it can.
    static std::string RefusalReason(const SongInfo& row);
    // Builds `leves` from rows (refused rows are logged and also leave `songList`).
    void SetList(SongList list);
    // The packaged catalogue must map and hold at least one playable row: the game cannot start
    // without a song. On failure `error` names the file and the reason.
    static bool CheckPackagedCatalogue(std::string& error);

    bool IsLoading() const { return loading_; }
    // Whether song `index` plays without the network: packaged, or already in the cache.
    bool IsAvailableOffline(int32_t index) const;
    int32_t LoadingId() const { return loadId_; }  // the song the last load was for

    // The player's songs. Appended to `leves` by LoadListSong from the user catalogue.
    void AppendUserSongs();
    size_t CatalogueCount() const { return catalogueCount_; }
    int32_t UserIndex(int32_t id) const;  // its index in `leves`, -1 when absent
    // The song in use: the selected imported song's index when there is one, else the store's.
    int32_t SelectedIndex(int32_t catalogueIndex) const;
    void SelectUserSong(int32_t id);  // 0: back to the store's song
    // Each writes the user catalogue first and changes `leves` only once it is saved.
    bool AddUserSong(const UserSong& song, std::string& error);
    bool UpdateUserSong(int32_t id, double bpm, double start, std::string& error);
    bool RemoveUserSong(int32_t id, std::string& error);

private:
    void Begin();
    void RunCallbacks();
    void KeepInLoop();
    void OnLocation(bool present, const std::string& path);
    void LoadAudio(const std::string& location);
    void OnAudio();
    void OnDownloadProgress(float p);
    void TraceLoad(int32_t progress, bool end, bool ok);

    std::shared_ptr<engine::WebRequest> request_;  // the audio being read
    std::shared_ptr<engine::AudioClip> song_;      // the clip songs play from, kept for the session
    std::string location_;                         // the address the audio is read from
    bool reserved_ = false;                        // song_ has room for the largest packaged song
    size_t LargestPackagedSong() const;            // bytes of the largest packaged song file
    std::string loadSource_;                       // "packaged", "cache" or "download"
    std::string cachePath_;                        // the cached copy the audio comes from
    int32_t loadId_ = 0;                           // which song (id) this load is for
    std::string loadTitle_;
    int32_t lastTraced_ = 0;  // last whole 10 % traced
    bool loading_ = false;
    size_t catalogueCount_ = 0;  // rows of `leves` from the catalogue; the player's songs follow
    bool retried_ = false;       // a damaged cached copy was fetched again
    int32_t generation_ = 0;     // callbacks of a superseded load are ignored
    engine::Tween fade_;
    bool pausing_ = false;  // fade_ is the fade-out of a Pause()
    bool held_ = false;     // Hold() stopped a playing song at heldAt_
    double heldAt_ = 0;
};
