#pragma once
// Typed text for the UI's text fields, over SDL's text input: the window forwards composed text
// and the editing keys here while a field has asked for them; the focused field takes them in its
// frame. The clipboard sits beside it. Without a window (headless) there is no clipboard: it says
// so once in the log and reads as empty.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Keyboard {
public:
    enum class Key : int32_t { BACKSPACE, DELETE, LEFT, RIGHT, HOME, END, ENTER, PASTE };
    struct Event {
        bool isText = false;
        Key key = Key::ENTER;
        std::string text;
    };

    // A field takes focus / lets it go; SDL's text input runs only in between.
    static void Start();
    static void Stop();
    static bool Active();

    // Window events, tests and autoplay. Ignored while no field listens.
    static void InjectText(std::string_view utf8);
    static void InjectKey(Key key);
    // The events since the last call, oldest first; valid until the next call. Events are kept
    // records whose texts keep their storage, so typing makes no heap block once warm.
    static std::span<const Event> Take();
    static void Reset();

    static constexpr size_t kMaxQueued = 256;  // events kept per frame
    static constexpr size_t kMaxText = 4096;   // bytes of one text or paste event
};

class Clipboard {
public:
    // False (and one log line per process) when there is no clipboard.
    static bool SetText(const std::string& text);
    static std::string GetText();
    static bool Available();
};

}  // namespace engine
