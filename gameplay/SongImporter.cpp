/*
 * Runs music files through SongImport one at a time and turns good results into user songs. Update
 * drives it frame by frame: its first call scans the music folder, then dropped files are queued,
 * a finished import is taken in, the next one is started, and a song waiting for use is applied.
 * Everything but the import itself stays on the caller's thread, so queue_ and current_ need no
 * lock. The worker hands its result over through outcome_ and done_, and the join comes before the
 * result is read. In synchronous mode the import runs inside StartNext without a thread.
 */
#include "gameplay/SongImporter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "application/Controller.h"
#include "application/Environment.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "gameplay/ControllerSongs.h"
#include "screens/Process.h"
#include "screens/Store.h"

namespace fs = std::filesystem;

namespace {

// Built on first use, so the list can be filled before an importer exists. Build empties it, so a
// second importer does not queue the same files again.
std::vector<std::string>& CommandLineFiles() {
    static std::vector<std::string> files;
    return files;
}

// A relative or missing HOME counts as none and gives an empty string, which DesktopMusicFolder
// passes on when no other source names a folder.
std::string Home() {
    const char* h = std::getenv("HOME");
    return h && *h == '/' ? std::string(h) : std::string();
}

// XDG_MUSIC_DIR as xdg-user-dir finds it, without starting a process: the variable, else the
// line of user-dirs.dirs, where "$HOME" may begin the value.
std::string DesktopMusicFolder() {
    if (const char* v = std::getenv("XDG_MUSIC_DIR"); v && *v == '/') return v;
    const std::string home = Home();
    std::string config;
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c == '/')
        config = c;
    else if (!home.empty())
        config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    // Two hundred lines bound the work on a file of unexpected size.
    for (int lines = 0; std::getline(in, line) && lines < 200; ++lines) {
        const std::string key = "XDG_MUSIC_DIR=\"";
        // The value sits between the key, 15 characters with its opening quote, and the last
        // character. Asking for one character more than the key keeps the opening quote from also
        // passing as the closing one. XDG_MUSIC_DIR="$HOME/Music" has 27 characters, so 27 - 15 -
        // 1 = 11 are taken, and with HOME=/home/p the result is /home/p/Music.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // The home folder itself means "not set" to the desktop.
        if (!value.empty() && value[0] == '/' && value != home && value != home + "/") return value;
    }
    return home.empty() ? std::string() : home + "/Music";
}

const char* OriginName(SongImporter::Origin o) {
    switch (o) {
        case SongImporter::Origin::COMMAND_LINE:
            return "command line";
        case SongImporter::Origin::DROP:
            return "drop";
        case SongImporter::Origin::FOLDER:
            return "folder";
    }
    return "?";
}

// Rounds to the nearest multiple of step, so stored and traced numbers stay short: 120.0374 at
// 0.001 gives 120.037.
double Round(double v, double step) {
    return std::round(v / step) * step;
}

}  // namespace

SongImporter* SongImporter::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("SongImporter", parent);
    auto* importer = go->AddComponent<SongImporter>();
    importer->autocreate = true;
    importer->synchronous = engine::App::Options().fixedStep;
    // Import just queues, so no file is opened before the first Update.
    for (const auto& f : CommandLineFiles()) importer->Import(f, Origin::COMMAND_LINE);
    CommandLineFiles().clear();
    return importer;
}

void SongImporter::SetCommandLineFiles(std::vector<std::string> files) {
    CommandLineFiles() = std::move(files);
}

std::string SongImporter::MusicFolder() {
    const std::string& profile = engine::App::Options().profileDir;
    if (!profile.empty()) return profile + "/music";
    const std::string music = DesktopMusicFolder();
    return music.empty() ? std::string() : music + "/Tappori";
}

// The worker writes members of this object, so it has to end before they are destroyed, and a
// std::thread still joinable in its destructor ends the program. cancel_ is raised first because
// the join blocks until Run returns.
SongImporter::~SongImporter() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

// Nothing about the file is checked here. The running job has left queue_, so up to kMaxQueue
// files can wait beside it.
bool SongImporter::Import(const std::string& path, Origin origin) {
    if (queue_.size() >= kMaxQueue) {
        engine::Log::Warning("IMPORT: [" + path + "] not queued: " + std::to_string(kMaxQueue) +
                             " files are waiting already");
        return false;
    }
    Job job;
    job.path = path;
    job.origin = origin;
    queue_.push_back(std::move(job));
    return true;
}

// Collects first and queues afterwards, so the files can be put in path order. Needs the user
// catalogue loaded, because its scanned list decides what is new; without a song controller no
// file counts as seen before.
void SongImporter::ScanMusicFolder() {
    const std::string folder = MusicFolder();
    if (folder.empty()) return;
    ControllerSongs* songs = controller ? controller->controllers.songs : nullptr;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // Made for the player, so there is a place to put songs; nothing else depends on it.
        if (engine::MakeDirs(folder)) engine::Log::Info("IMPORT: put songs into " + folder + " to play them");
        return;
    }
    std::vector<Job> found;
    size_t seen = 0;
    for (const auto& e : fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, ec)) {
        if (++seen > kMaxFolderFiles) {
            engine::Log::Warning("IMPORT: " + folder + " holds more than " + std::to_string(kMaxFolderFiles) +
                                 " files; the rest wait for the next start");
            break;
        }
        const std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.') continue;  // hidden, or a download in progress
        struct stat st {};
        // stat follows a link, as the player means: a link to a song is that song.
        if (::stat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        Job job;
        job.path = e.path().string();
        job.origin = Origin::FOLDER;
        job.scanned = {name, static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtime)};
        if (songs && songs->user.WasScanned(job.scanned)) continue;
        found.push_back(std::move(job));
    }
    // Directory order is unspecified; sorting makes the import order, and with it the IDs handed
    // out, the same for the same files.
    std::sort(found.begin(), found.end(), [](const Job& a, const Job& b) { return a.path < b.path; });
    for (auto& j : found) {
        // Files that find no room are not marked as scanned, so a later scan finds them again.
        if (queue_.size() >= kMaxQueue) break;
        queue_.push_back(std::move(j));
    }
}

void SongImporter::Update() {
    if (!scanned_) {
        // After every start hook: the user catalogue is loaded by then.
        scanned_ = true;
        ScanMusicFolder();
    }
    for (auto& path : engine::Window::TakeDroppedFiles()) Import(path, Origin::DROP);

    // done_ alone is not enough: it stays true after a finished job until StartNext clears it, and
    // joining a second time would throw.
    if (running_ && done_.load()) {
        worker_.join();
        running_ = false;
        // Comes before StartNext, which overwrites current_ and collects the known hashes; a song
        // added here is thus in the list the next import gets.
        Finished(current_, std::move(outcome_));
    }
    if (!running_ && !queue_.empty()) StartNext();
    if (running_) {
        const float p = progress_.load();
        // 0.37 gives 3 and logs 30%. Ten tenths is left to the result line from Finished.
        const auto tenth = static_cast<int32_t>(std::floor(p * 10));
        if (tenth != lastLogged_ && tenth < 10) {
            lastLogged_ = tenth;
            engine::Log::Info("IMPORT: [" + current_.path + "] " + std::to_string(tenth * 10) + "%");
        }
        ShowProgress(p);
    }
    ApplySelection();
}

void SongImporter::StartNext() {
    current_ = std::move(queue_.front());
    queue_.pop_front();
    ControllerSongs* songs = controller ? controller->controllers.songs : nullptr;
    SongImport::Request request;
    request.path = current_.path;
    request.folder = songs ? songs->user.SongsFolder() : UserSongs().SongsFolder();
    if (songs)
        for (const auto& s : songs->user.songs) request.known.push_back(s.Hash);
    // Reset before the worker exists: a done_ left over from the last job would make Update join
    // at once and block the frame until the import ended.
    progress_ = 0;
    done_ = false;
    lastLogged_ = -1;
    engine::Log::Info("IMPORT: [" + current_.path + "] importing (" + OriginName(current_.origin) + ")");
    if (synchronous) {
        // running_ stays false here, so Update skips the progress part and gets through one file
        // per frame.
        Finished(current_, SongImport::Run(request, &progress_, &cancel_));
        return;
    }
    running_ = true;
    // The request is moved into the thread, which then shares just outcome_ and the atomics with
    // this object. Storing done_ last publishes outcome_ to Update. Assigning to worker_ needs the
    // earlier thread joined, or the program would terminate; Update joins before it gets here.
    worker_ = std::thread([this, request = std::move(request)] {
        outcome_ = SongImport::Run(request, &progress_, &cancel_);
        done_ = true;
    });
}

void SongImporter::ShowProgress(float p) {
    if (!engine::App::Rendering() || !controller || !controller->popups.process) return;
    controller->popups.process->ShowProgress(p);
    // Lets Finished hide the popup only if the importer put it up.
    popupShown_ = true;
}

// Audio already in the list reuses that song's ID, other audio becomes a new row, and whatever
// prevents this ends up as text in error. After that error is the measure of success, not o.ok,
// because the list can still turn the song down. id stays 0 when there is no song to select.
void SongImporter::Finished(const Job& job, SongImport::Outcome o) {
    ControllerSongs* songs = controller ? controller->controllers.songs : nullptr;
    std::string error = o.ok ? std::string() : o.error;
    int32_t id = 0;
    if (o.ok && songs) {
        if (const UserSong* existing = songs->user.FindHash(o.hash)) {
            id = existing->ID;
            engine::Log::Info("IMPORT: [" + job.path + "] is already in the game as \"" + existing->Name +
                              "\"");
        } else if (o.duplicate) {
            error = "was imported before but its song is gone";
        } else {
            UserSong s;
            s.ID = songs->user.NextId();
            s.Name = o.title;
            s.Path = o.file;
            s.Hash = o.hash;
            s.Source = o.source;
            s.BMP = Round(o.beat.bpm, 0.001);
            s.Starttime = Round(o.beat.firstBeat, 0.0001);
            // Rounded down, so the stored length does not run past the audio: 183.4567 s becomes
            // 183.456.
            s.Duration = std::floor(o.seconds * 1000) / 1000;
            s.Confidence = Round(o.beat.confidence, 0.001);
            std::string reason = UserSongs::RefusalReason(s);
            // RefusalReason is also what Load applies to the file, so a row it would drop at the
            // next start is turned down now, and AddUserSong is not called for it.
            if (reason.empty() && songs->AddUserSong(s, reason)) {
                id = s.ID;
                // The store's songs tab lists it from now on.
                if (auto* store = dynamic_cast<Screens::Store*>(controller->screens.store);
                    store && controller->startupDone)
                    store->OnContent();
                char line[160];
                // The name is appended outside the fixed buffer, so a long title cannot cut off
                // the numbers.
                std::snprintf(line, sizeof line, "\" %.2f BPM, first beat at %.3f s, confidence %.2f", s.BMP,
                              s.Starttime, s.Confidence);
                engine::Log::Info("IMPORT: [" + job.path + "] is now \"" + s.Name + line);
                if (s.Confidence < BeatTracker::kLowConfidence)
                    engine::Log::Warning("IMPORT: [" + job.path +
                                         "] has no clear beat; tap its tempo in the song editor");
            } else {
                error = "could not be added (" + reason + ")";
                std::error_code ec;
                // Without a row the audio would only take up space until Tidy ran.
                fs::remove(songs->user.SongsFolder() + "/" + o.file, ec);
            }
        }
    } else if (o.ok) {
        error = "has no song list to go into";
    }
    if (!error.empty()) engine::Log::Warning("IMPORT: [" + job.path + "] refused: " + error);
    if (job.origin == Origin::FOLDER && songs) {
        // Looked at, imported or not: a start does not try the same file again until it changes.
        songs->user.MarkScanned(job.scanned);
        std::string ignored;
        songs->user.Save(ignored);
    }
    Trace(job, o, error);
    // Folder files do not change the song in use. When several named files finish before the
    // selection is applied, the last one wins.
    if (id && job.origin != Origin::FOLDER) pendingSelect_ = id;
    // The popup stays up between files and goes when no further one is waiting.
    if (queue_.empty() && popupShown_ && controller && controller->popups.process) {
        controller->popups.process->ShowProgress(1);
        controller->popups.process->Hide(0.5f, nullptr);
        popupShown_ = false;
    }
}

// Tempo, start and confidence are rounded as for a stored row, so trace and catalogue show the
// same numbers for a new song.
void SongImporter::Trace(const Job& job, const SongImport::Outcome& o, const std::string& error) {
    if (!engine::Trace::Enabled()) return;
    nlohmann::json f = {{"file", o.source.empty() ? job.path : o.source},
                        {"origin", OriginName(job.origin)},
                        {"ok", error.empty()}};
    if (error.empty()) {
        f["title"] = o.title;
        f["bpm"] = Round(o.beat.bpm, 0.001);
        f["start"] = Round(o.beat.firstBeat, 0.0001);
        f["confidence"] = Round(o.beat.confidence, 0.001);
        if (o.duplicate) f["duplicate"] = true;
    } else {
        f["error"] = error;
    }
    engine::Trace::Event(kTrace, std::move(f));
}

// Leaves pendingSelect_ set until the moment fits: no song loading, and either start-up unfinished
// with no load begun, or start-up finished and the state MENU or FINISH. A song imported in the
// middle of a run therefore waits for its end.
void SongImporter::ApplySelection() {
    if (!pendingSelect_ || !controller) return;
    ControllerSongs* songs = controller->controllers.songs;
    Environment* environment = controller->environment;
    if (!songs || !environment) return;
    const auto state = controller->state;
    const bool between = state == Controller::State::MENU || state == Controller::State::FINISH;
    // Before the first load starts, the start-up picks the song up by itself.
    const bool beforeFirstLoad = !controller->startupDone && !songs->IsLoading() && songs->LoadingId() == 0;
    if (songs->IsLoading() || !(beforeFirstLoad || (controller->startupDone && between))) return;
    const int32_t id = pendingSelect_;
    // Cleared at once, so one import leads to one selection and not to one per frame.
    pendingSelect_ = 0;
    songs->SelectUserSong(id);
    environment->UpdateIndexes();
    if (beforeFirstLoad || songs->LoadingId() == id) return;
    Popups::Process* process = controller->popups.process;
    songs->DownloadSong([process] {
        if (process) process->Hide();
    });
}
