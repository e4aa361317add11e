#pragma once
// Brings the player's music into the game: files named on the command line (--import), dropped
// onto the window, or put into the music folder (scanned once at start). One file at a time on a
// worker thread (in fixed-step runs inside the frame, so runs replay exactly), with a progress
// line in the log and, in a window, the process popup's percentage. A finished import becomes a
// row of the user catalogue and a song of the list; a file the player named directly is put in
// use as soon as the game is between runs.
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Scene.h"
#include "framework/Entity.h"
#include "gameplay/SongImport.h"
#include "gameplay/UserSongs.h"

class SongImporter : public Entity {
public:
    enum class Origin : int32_t { COMMAND_LINE = 0, DROP = 1, FOLDER = 2 };
    struct Job {
        std::string path;
        Origin origin = Origin::DROP;
        ScannedFile scanned;  // for a file of the music folder
    };

    static constexpr std::string_view kTrace = "import";
    static constexpr size_t kMaxQueue = 200;
    static constexpr size_t kMaxFolderFiles = 500;  // looked at per start

    bool synchronous = false;  // each import runs inside one frame (fixed-step runs)

    static SongImporter* Build(engine::Scene& scene, engine::GameObject* parent);
    // Files from the command line, queued by the importer built next.
    static void SetCommandLineFiles(std::vector<std::string> files);
    // Where the player puts music for the game: with a profile folder its "music", else the
    // desktop's music folder (XDG_MUSIC_DIR, ~/.config/user-dirs.dirs, ~/Music) + "/Tappori".
    static std::string MusicFolder();

    // False when the queue is full.
    bool Import(const std::string& path, Origin origin);
    void ScanMusicFolder();
    bool Busy() const { return running_ || !queue_.empty(); }
    size_t Pending() const { return queue_.size() + (running_ ? 1 : 0); }

    void Update() override;
    ~SongImporter() override;

private:
    void StartNext();
    void Finished(const Job& job, SongImport::Outcome outcome);
    void ApplySelection();
    void ShowProgress(float p);
    void Trace(const Job& job, const SongImport::Outcome& o, const std::string& error);

    std::deque<Job> queue_;
    Job current_;
    bool running_ = false;
    bool scanned_ = false;
    std::thread worker_;
    std::atomic<float> progress_{0};
    std::atomic<bool> done_{false}, cancel_{false};
    SongImport::Outcome outcome_;  // written by the worker before done_
    int32_t lastLogged_ = -1;      // last whole 10 % logged
    int32_t pendingSelect_ = 0;    // imported song to put in use once between runs
    bool popupShown_ = false;
};
