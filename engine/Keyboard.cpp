#include "engine/Keyboard.h"

#include <SDL.h>

#include "engine/Log.h"

namespace engine {

namespace {
struct State {
    bool active = false;
    bool overflowLogged = false;
    std::vector<Keyboard::Event> queue;
};
State& S() {
    static State s;
    return s;
}

void Push(Keyboard::Event e) {
    State& s = S();
    if (!s.active) return;
    if (s.queue.size() >= Keyboard::kMaxQueued) {
        if (!s.overflowLogged) Log::Warning("INPUT: too many key events in one frame, dropping the rest");
        s.overflowLogged = true;
        return;
    }
    s.queue.push_back(std::move(e));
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
    s.active = true;
    s.queue.clear();
    if (VideoUp()) SDL_StartTextInput();
}

void Keyboard::Stop() {
    State& s = S();
    if (!s.active) return;
    s.active = false;
    s.queue.clear();
    if (VideoUp()) SDL_StopTextInput();
}

bool Keyboard::Active() {
    return S().active;
}

void Keyboard::InjectText(std::string_view utf8) {
    if (utf8.empty()) return;
    Event e;
    e.isText = true;
    e.text.assign(utf8.substr(0, kMaxText));
    Push(std::move(e));
}

void Keyboard::InjectKey(Key key) {
    Event e;
    e.key = key;
    Push(std::move(e));
}

std::vector<Keyboard::Event> Keyboard::Take() {
    std::vector<Event> out;
    out.swap(S().queue);
    S().overflowLogged = false;
    return out;
}

void Keyboard::Reset() {
    Stop();
    S().queue.clear();
}

bool Clipboard::Available() {
    return VideoUp();
}

bool Clipboard::SetText(const std::string& text) {
    if (!VideoUp()) return NoClipboard();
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
    SDL_free(raw);
    if (out.size() > Keyboard::kMaxText) out.resize(Keyboard::kMaxText);
    return out;
}

}  // namespace engine
