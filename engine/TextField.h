#pragma once
// A UI text field: a tap focuses it and starts the keyboard's text input; typed text, backspace,
// delete, the arrow, home and end keys and paste (Ctrl+V) edit it through a TextEdit. It draws
// through two UIText parts of its own object tree (the text and a hint shown while it is empty)
// and a caret image that blinks while focused. Multi-line fields wrap at word boundaries to the
// text part's width.
#include <functional>
#include <string>
#include <vector>

#include "engine/Components.h"
#include "engine/GameObject.h"
#include "engine/TextEdit.h"

namespace engine {

class TextField : public Behaviour {
public:
    TextEdit edit{140, true};
    UIText* text = nullptr;         // the typed text (left-aligned)
    UIText* placeholder = nullptr;  // shown while empty
    Image* caret = nullptr;         // a thin bar, child of the text part's object
    std::function<void(const std::string&)> onChange;

    TextField() { Reserve(); }
    // Room for a full field in the kept buffers (and the text part, once set), so typing,
    // wrapping and showing the text make no heap block; a longer text still fits by growing.
    void Reserve();

    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const PointerEvent& e) override;
    void Update() override;
    void OnDisable() override;

    void Focus();
    void Blur();
    bool Focused() const { return focused_; }
    void SetText(const std::string& value);
    const std::string& Value() const { return edit.Text(); }

    // Lines of `value` wrapped to `width` design units: byte ranges [start, end) of `value`
    // (a newline ends a line and belongs to none). Pure, for tests.
    struct Line {
        size_t start, end;
    };
    static std::vector<Line> Wrap(const std::string& value, float width, int fontSize, bool bold);
    static void Wrap(const std::string& value, float width, int fontSize, bool bold, std::vector<Line>& out);

private:
    void Apply(bool changed);
    bool focused_ = false;
    float blink_ = 0;
    // The last wrap and caret offset, and what they were made from.
    std::vector<Line> lines_;
    std::string wrapped_;
    std::string shown_;   // the wrapped lines joined
    std::string before_;  // the text before a key event
    float wrappedWidth_ = 0;
    int wrappedFontSize_ = 0;
    bool wrappedBold_ = false;
    size_t caretAt_ = std::string::npos;
    float caretX_ = 0;
};

}  // namespace engine
