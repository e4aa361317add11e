/*
 * Connects a TextEdit to the keyboard and to the objects that show its text, placeholder and
 * caret. While focused, Update feeds the queued key events to the edit model and then calls Apply,
 * which wraps the text, fills the text object and places the caret. Focus, Blur and SetText end in
 * Apply too, so the display is brought up to date in one place. Wrapping and measuring are costly,
 * so Apply caches their results along with the inputs they came from.
 */
#include "engine/TextField.h"

#include <algorithm>
#include <cmath>

#include "engine/Clock.h"
#include "engine/Keyboard.h"
#include "engine/Renderer.h"

namespace engine {

namespace {
constexpr float kBlink = 0.53f;  // seconds per caret phase
constexpr float kCaretWidth = 6;
constexpr size_t kKeptLines = 16;

std::string Reserved(size_t n) {
    std::string s;
    s.reserve(n);
    return s;
}
// The part of a text being measured, with room for a full field from the start (main thread).
std::string gPart = Reserved(TextEdit::kMaxReserve / 4);

// Measures the bytes from `from` up to but not including `to`. The shared buffer is refilled on
// each call and keeps its capacity, so repeated measuring settles into no allocations.
float MeasurePart(const std::string& value, size_t from, size_t to, int fontSize, bool bold) {
    std::string& part = gPart;
    part.assign(value, from, to - from);
    return Renderer::MeasureText(part, fontSize, bold);
}
}  // namespace

void TextField::Reserve() {
    // The character limit is capped before the multiplication, so a huge one cannot overflow. A
    // limit of 140 gives 560 bytes of room and 576 for the shown text.
    const size_t room = std::min(edit.MaxChars(), TextEdit::kMaxReserve / 4) * 4;
    // The shown text may hold a newline per wrapped line besides the typed ones.
    const size_t shown = room + kKeptLines;
    // The capacity is checked first because, before C++20, reserving less than a string already
    // has may shrink it.
    if (wrapped_.capacity() < room) wrapped_.reserve(room);
    if (before_.capacity() < room) before_.reserve(room);
    if (shown_.capacity() < shown) shown_.reserve(shown);
    if (lines_.capacity() < kKeptLines) lines_.reserve(kKeptLines);
    if (text && text->text.capacity() < shown) text->text.reserve(shown);
}

void TextField::OnPointerClick(const PointerEvent&) {
    Focus();
}

// The early return here and in Blur keeps Keyboard::Start and Stop in pairs however often either
// is called. The flag is set before Apply, which reads it to hide the placeholder and show the
// caret.
void TextField::Focus() {
    if (focused_) return;
    focused_ = true;
    blink_ = 0;
    Keyboard::Start();
    Apply(false);
}

void TextField::Blur() {
    if (!focused_) return;
    focused_ = false;
    Keyboard::Stop();
    Apply(false);
}

void TextField::OnDisable() {
    Blur();
}

void TextField::SetText(const std::string& value) {
    edit.SetText(value);
    // Passing true calls onChange even when the new value equals the old one.
    Apply(true);
}

void TextField::Update() {
    if (!focused_) return;
    bool changed = false, moved = false;
    for (const Keyboard::Event& e : Keyboard::Take()) {
        // The text is compared around each event, not once per frame: a letter typed and erased in
        // the same frame still counts as a change. The member buffer saves an allocation per key.
        before_.assign(edit.Text());
        const std::string& before = before_;
        const size_t caretBefore = edit.Caret();
        if (e.isText) {
            edit.Insert(e.text);
        } else {
            switch (e.key) {
                case Keyboard::Key::BACKSPACE:
                    edit.Backspace();
                    break;
                case Keyboard::Key::DELETE:
                    edit.Delete();
                    break;
                case Keyboard::Key::LEFT:
                    edit.Left();
                    break;
                case Keyboard::Key::RIGHT:
                    edit.Right();
                    break;
                case Keyboard::Key::HOME:
                    edit.Home();
                    break;
                case Keyboard::Key::END:
                    edit.End();
                    break;
                case Keyboard::Key::ENTER:
                    // Insert cleans its input, so a single-line field drops this newline and Enter
                    // leaves its text as it was.
                    edit.Insert("\n");
                    break;
                case Keyboard::Key::PASTE:
                    edit.Insert(Clipboard::GetText());
                    break;
            }
        }
        changed = changed || edit.Text() != before;
        moved = moved || edit.Caret() != caretBefore;
    }
    // Restarting the phase keeps the caret visible while the user types or moves it.
    if (changed || moved) blink_ = 0;
    blink_ += Clock::unscaledDeltaTime;
    Apply(changed);
}

std::vector<TextField::Line> TextField::Wrap(const std::string& value, float width, int fontSize, bool bold) {
    std::vector<Line> lines;
    Wrap(value, width, fontSize, bold, lines);
    return lines;
}

// Fills `lines` with byte ranges into `value`, leaving out the newlines themselves: "a\nb" gives
// {0,1} and {2,3}. There is at least one range even for empty text, so the caret has a line to sit
// on.
void TextField::Wrap(const std::string& value, float width, int fontSize, bool bold,
                     std::vector<Line>& lines) {
    lines.clear();
    size_t start = 0;
    const size_t n = value.size();
    auto fits = [&](size_t from, size_t to) { return MeasurePart(value, from, to, fontSize, bold) <= width; };
    // The test includes n so that an empty text still makes one pass and yields {0,0}.
    while (start <= n) {
        size_t hardEnd = value.find('\n', start);
        if (hardEnd == std::string::npos) hardEnd = n;
        // Greedy: the longest run up to a space that fits; a word wider than the field breaks
        // between characters.
        size_t lineStart = start;
        while (true) {
            if (fits(lineStart, hardEnd)) {
                lines.push_back({lineStart, hardEnd});
                break;
            }
            size_t cut = lineStart, lastSpace = std::string::npos;
            // Grows the run one character at a time and measures it from the line start each time,
            // noting the place after the last space that fitted. An invalid byte counts as one
            // character so the loop keeps moving.
            for (size_t i = lineStart; i < hardEnd;) {
                size_t len = TextEdit::SequenceLength(value, i);
                if (len == 0) len = 1;
                if (!fits(lineStart, i + len)) break;
                if (value[i] == ' ') lastSpace = i + 1;
                i += len;
                cut = i;
            }
            // Breaks after the space, which stays on the upper line. If four characters fit, "ab
            // cd" first cuts at 4, goes back to 3 and gives {0,3} and {3,5}.
            if (lastSpace != std::string::npos && lastSpace > lineStart) cut = lastSpace;
            if (cut == lineStart) {  // not even one character fits: take one anyway
                size_t len = TextEdit::SequenceLength(value, lineStart);
                // Without this forced step a field narrower than one character would loop forever
                // on the same position.
                cut = lineStart + (len ? len : 1);
            }
            lines.push_back({lineStart, cut});
            lineStart = cut;
            if (lineStart >= hardEnd) break;
        }
        if (hardEnd >= n) break;
        start = hardEnd + 1;
        if (start == n) {
            lines.push_back({n, n});  // the caret after a final newline sits on a new line
            break;
        }
    }
    if (lines.empty()) lines.push_back({0, 0});
}

// `changed` only decides whether onChange is called; whether to wrap again is worked out from the
// cached inputs. The new text is shown before the callback runs, and the caret is placed after it.
void TextField::Apply(bool changed) {
    const std::string& value = edit.Text();
    if (placeholder && placeholder->gameObject)
        placeholder->gameObject->SetActive(value.empty() && !focused_);
    if (!text || !text->gameObject) return;
    auto* rect = text->gameObject->GetComponent<RectTransform>();
    // The floor of 1 keeps an empty or negative size from reaching Wrap; 600 stands in when there
    // is no rectangle.
    const float width = rect ? std::max(1.0f, rect->sizeDelta.x) : 600;
    // Runs every frame while focused (the caret blinks): the wrap is redone only when the text
    // or the field changed, so a frame allocates nothing.
    const bool rewrap = lines_.empty() || value != wrapped_ || width != wrappedWidth_ ||
                        text->fontSize != wrappedFontSize_ || text->bold != wrappedBold_;
    if (rewrap) {
        Wrap(value, width, text->fontSize, text->bold, lines_);
        wrapped_ = value;
        wrappedWidth_ = width;
        wrappedFontSize_ = text->fontSize;
        wrappedBold_ = text->bold;
        // A new wrap can move the caret even if its byte offset is the same, so its measured
        // position is discarded.
        caretAt_ = std::string::npos;
        std::string& shown = shown_;
        shown.clear();
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (i) shown += '\n';
            shown.append(value, lines_[i].start, lines_[i].end - lines_[i].start);
        }
        text->text.assign(shown);
    }
    const std::vector<Line>& lines = lines_;
    if (changed && onChange) onChange(value);
    if (!caret || !caret->gameObject) return;
    // One full cycle is 1.06 seconds, visible in the first half: at 0.6 the caret is off, and at
    // 1.2 the remainder 0.14 turns it on again.
    const bool on = focused_ && std::fmod(blink_, 2 * kBlink) < kBlink;
    caret->gameObject->SetActive(on);
    if (!focused_) return;
    // The caret's line: the last one starting at or before it.
    const size_t at = edit.Caret();
    // At a soft break the offset belongs to two lines, and the later one wins: with {0,3} and
    // {3,5}, a caret at 3 is drawn at the start of the second line.
    size_t k = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].start <= at) k = i;
    const float lineHeight = Renderer::LineHeight(text->fontSize, text->bold);
    const float total = lineHeight * float(lines.size());
    // Measured again only after a move or a new wrap, so plain blinking costs no text measuring.
    if (at != caretAt_) {
        caretAt_ = at;
        caretX_ = MeasurePart(value, lines[k].start, std::min(at, lines[k].end), text->fontSize, text->bold);
    }
    const float x = caretX_;
    if (auto* crt = caret->gameObject->GetComponent<RectTransform>()) {
        // Offsets count from the centre of the field, with y upwards. At width 600 and x 100 the
        // caret's centre is at -300 + 100 + 3 = -197; with two lines of height 40 the rows lie at
        // 20 and -20.
        crt->anchoredPosition = {-width * 0.5f + x + kCaretWidth * 0.5f,
                                 total * 0.5f - (float(k) + 0.5f) * lineHeight};
        crt->sizeDelta = {kCaretWidth, lineHeight * 0.9f};
    }
}

}  // namespace engine
