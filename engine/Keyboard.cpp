/*
 * Keeps typed text and editing keys in order while listening is switched on, and wraps the SDL
 * clipboard. InjectText and InjectKey fill records that Push hands out, and Take returns the batch
 * and swaps to the other of two lists. Start has to come first, since Push refuses events until
 * then.
 */
#include "engine/Keyboard.h"

#include <SDL.h>

#include "engine/Log.h"

namespace engine {

namespace {
constexpr size_t kKeptEvents = 16;
constexpr size_t kKeptText = 256;  // bytes of text each kept event has room for

// Two lists of kept events: one fills while the other is the last one taken.
struct State {
    State() {
        for (auto& list : lists) {
            list.resize(kKeptEvents);
            for (auto& e : list) e.text.reserve(kKeptText);
        }
    }
    bool active = false;
    bool overflowLogged = false;
    // Records are reused and the lists do not shrink, so `count`, not size(), says how many are
    // live.
    std::vector<Keyboard::Event> lists[2];
    size_t count = 0;  // events queued in lists[filling]
    int filling = 0;
};
State& S() {
    static State s;
    return s;
}
// Made with the program, not at the first key.
[[maybe_unused]] const bool kStateMade = (S(), true);

// The next queued record, its text emptied; null when the frame's queue is full or none listens.
Keyboard::Event* Push() {
    State& s = S();
    if (!s.active) return nullptr;
    if (s.count >= Keyboard::kMaxQueued) {
        if (!s.overflowLogged) Log::Warning("INPUT: too many key events in one frame, dropping the rest");
        s.overflowLogged = true;
        return nullptr;
    }
    auto& list = s.lists[s.filling];
    // Grows past the first 16 records when needed, up to kMaxQueued.
    if (s.count == list.size()) list.emplace_back();
    Keyboard::Event& e = list[s.count++];
    e.text.clear();
    return &e;
}

bool VideoUp() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentWindow() != nullptr;
}

bool NoClipboard() {
    static bool logged = false;
    if (!logged) Log::Info("INPUT: no clipboard without a window; copy and paste are off");
    logged = true;
    return false;
}
}  // namespace

void Keyboard::Start() {
    State& s = S();
    if (s.active) return;
    // Set even without a window, so injected events still work there; just the SDL call depends on
    // one.
    s.active = true;
    s.count = 0;
    if (VideoUp()) SDL_StartTextInput();
}

void Keyboard::Stop() {
    State& s = S();
    if (!s.active) return;
    s.active = false;
    s.count = 0;
    if (VideoUp()) SDL_StopTextInput();
}

bool Keyboard::Active() {
    return S().active;
}

void Keyboard::InjectText(std::string_view utf8) {
    if (utf8.empty()) return;
    if (Event* e = Push()) {
        e->isText = true;
        // A reused record may hold an old key, so text gets a fixed one.
        e->key = Key::ENTER;
        e->text.assign(utf8.substr(0, kMaxText));
    }
}

void Keyboard::InjectKey(Key key) {
    if (Event* e = Push()) {
        e->isText = false;
        e->key = key;
    }
}

std::span<const Keyboard::Event> Keyboard::Take() {
    State& s = S();
    // The span points into the list itself. New events go to the other list, so it stays valid
    // until the next Take, after which this list is filled again.
    const std::span<const Event> taken(s.lists[s.filling].data(), s.count);
    s.filling ^= 1;
    s.count = 0;
    s.overflowLogged = false;
    return taken;
}

void Keyboard::Reset() {
    Stop();
    S().count = 0;
}

bool Clipboard::Available() {
    return VideoUp();
}

bool Clipboard::SetText(const std::string& text) {
    if (!VideoUp()) return NoClipboard();
    // SDL returns 0 on success.
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning(std::string("INPUT: the clipboard refused the text: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::string Clipboard::GetText() {
    if (!VideoUp()) {
        NoClipboard();
        return {};
    }
    char* raw = SDL_GetClipboardText();
    std::string out = raw ? raw : "";
    // SDL hands over ownership of the string, so it is freed once copied.
    SDL_free(raw);
    if (out.size() > Keyboard::kMaxText) out.resize(Keyboard::kMaxText);
    return out;
}

}  // namespace engine
