/*
 * Takes a picture of the screen a second after the controller changes state or a popup reports
 * itself shown. Step and the popup observer add entries to a due list; when one is ripe, Take
 * renders the scene again, reads the pixels back and passes them to a writer thread through a
 * bounded queue, or writes them on the spot. The mutex guards the queue, the stop flag and the
 * count, while the due list and the rest are left to the thread that calls Start, Step and Stop.
 */
#include "scene/Screenshots.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "application/Controller.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "framework/Popup.h"

namespace {
constexpr double kStateDelay = 1.0;  // a state's screen has finished its entrance by then
constexpr size_t kMaxQueued = 8;     // frames waiting for the encoder; beyond it, write in place

struct Due {
    double at;
    std::string name;
    Popup* popup = nullptr;  // a popup's shot is taken only while it is still up
};
struct Shot {
    std::string path;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

struct Recorder {
    bool active = false;
    bool inPlace = false;
    std::string dir;
    Controller* controller = nullptr;
    Controller::State seen = Controller::State::NONE;
    std::vector<Due> due;
    int written = 0;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Shot> queue;
    bool stop = false;
    std::thread writer;
};
Recorder& R() {
    static Recorder r;
    return r;
}

// "Main Menu" becomes Main_Menu. A letter outside ASCII becomes one underscore for each of its
// bytes.
std::string FileSafe(const std::string& name) {
    std::string s;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        s += ok ? c : '_';
    }
    return s.empty() ? std::string("unnamed") : s;
}

void Write(const Shot& shot) {
    if (engine::Renderer::SavePNG(shot.path, shot.width, shot.height, shot.rgba)) {
        std::lock_guard<std::mutex> lock(R().mutex);
        ++R().written;
    }
}

void WriterLoop() {
    Recorder& r = R();
    for (;;) {
        Shot shot;
        {
            std::unique_lock<std::mutex> lock(r.mutex);
            r.wake.wait(lock, [&] { return r.stop || !r.queue.empty(); });
            // A stop alone does not end the thread: the wait also returns while shots are left,
            // and those are written first.
            if (r.queue.empty()) return;
            shot = std::move(r.queue.front());
            r.queue.pop_front();
        }
        Write(shot);
    }
}

void OnPopupShown(Popup& popup) {
    if (!R().active) return;
    // Popups report when their entrance starts or ends; a second later they stand still either way.
    R().due.push_back({engine::Clock::unscaledTime + kStateDelay,
                       popup.gameObject ? popup.gameObject->name : std::string("Popup"), &popup});
}

void Take(engine::Scene& scene, const std::string& name) {
    Recorder& r = R();
    if (!engine::App::Rendering()) return;
    int w = engine::Window::Width(), h = engine::Window::Height();
    engine::Renderer::Render(scene, w, h);
    engine::Renderer::Finish();
    Shot shot;
    shot.width = w;
    shot.height = h;
    if (!engine::Renderer::ReadPixels(w, h, shot.rgba)) {
        engine::Log::Error("SCREENSHOTS: [" + name + "] the frame could not be read back");
        return;
    }
    char frame[32];
    // Frame 75 gives 000075, so the files sort by name in the order they were taken.
    std::snprintf(frame, sizeof frame, "%06lld", static_cast<long long>(engine::Clock::frameCount));
    shot.path = r.dir + "/" + frame + "-" + FileSafe(name) + ".png";
    bool inPlace = r.inPlace;
    if (!inPlace) {
        std::lock_guard<std::mutex> lock(r.mutex);
        // The shot is moved only when there is room, so it is still whole for the write below. The
        // lock has to end with this block, because Write takes the same mutex and locking it twice
        // would hang.
        if (r.queue.size() < kMaxQueued) {
            r.queue.push_back(std::move(shot));
            r.wake.notify_one();
            return;
        }
        inPlace = true;
    }
    Write(shot);
}
}  // namespace

bool Screenshots::Start(const std::string& dir, Controller* controller, bool writeInPlace) {
    // An earlier run must be over first: assigning a new thread over one that is still joinable
    // terminates the program.
    Stop();
    Recorder& r = R();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        engine::Log::Error("SCREENSHOTS: [" + dir + "] the folder could not be made: " + ec.message());
        return false;
    }
    if (!engine::App::Rendering())
        engine::Log::Warning("SCREENSHOTS: no GL context, no screenshots will be taken");
    r.dir = dir;
    r.controller = controller;
    r.seen = Controller::State::NONE;
    r.due.clear();
    r.written = 0;
    r.inPlace = writeInPlace;
    r.stop = false;
    if (!writeInPlace) r.writer = std::thread(WriterLoop);
    r.active = true;
    Popup::SetShownObserver(&OnPopupShown);
    return true;
}

void Screenshots::Stop() {
    Recorder& r = R();
    if (!r.active) return;
    Popup::SetShownObserver(nullptr);
    r.active = false;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // Set under the lock, so the writer cannot test its condition just before the change and
        // then sleep through the wake-up.
        r.stop = true;
    }
    r.wake.notify_all();
    if (r.writer.joinable()) r.writer.join();
    // The writer has been joined by now, so the count is read without the lock.
    engine::Log::Info("SCREENSHOTS: " + std::to_string(r.written) + " written to " + r.dir);
}

bool Screenshots::Active() {
    return R().active;
}

int Screenshots::Written() {
    std::lock_guard<std::mutex> lock(R().mutex);
    return R().written;
}

void Screenshots::Step(engine::Scene& scene) {
    Recorder& r = R();
    if (!r.active) return;
    const double now = engine::Clock::unscaledTime;
    if (r.controller && r.controller->state != r.seen) {
        r.seen = r.controller->state;
        r.due.push_back({now + kStateDelay, Controller::StateName(r.seen)});
    }
    for (size_t i = 0; i < r.due.size();) {
        // The small allowance keeps rounding in the summed clock from pushing a shot one frame
        // later.
        if (r.due[i].at <= now + 1e-9) {
            if (!r.due[i].popup || r.due[i].popup->IsCreated()) Take(scene, r.due[i].name);
            // The next entry slides into place i, so i moves on only in the other branch.
            r.due.erase(r.due.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}
