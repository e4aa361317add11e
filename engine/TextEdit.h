#pragma once
// The editing model of a one-field text input: UTF-8 text with a caret that always sits on a
// character boundary, a limit counted in characters (code points), and input cleaned on the way
// in (invalid UTF-8 and control characters are dropped; a newline is kept only when the field is
// multi-line). Pure, so the rules are tested without a window.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class TextEdit {
public:
    // The text and the cleaning buffer have room for a full field from the start (up to a
    // bound), so typing makes no heap block; a longer text still fits by growing.
    explicit TextEdit(size_t maxChars = 140, bool multiline = false);

    const std::string& Text() const { return text_; }
    size_t Caret() const { return caret_; }  // byte offset
    size_t Length() const;                   // characters
    size_t MaxChars() const { return maxChars_; }
    bool Full() const { return Length() >= maxChars_; }

    // Inserts at the caret as much of `input` as fits; returns the characters taken.
    size_t Insert(std::string_view input);
    void Backspace();  // the character before the caret
    void Delete();     // the character after the caret
    void Left();
    void Right();
    void Home() { caret_ = 0; }
    void End() { caret_ = text_.size(); }
    void Clear();
    void SetText(std::string_view text);

    // The valid, printable part of `input` (what Insert would consider).
    std::string Clean(std::string_view input) const;
    void Clean(std::string_view input, std::string& out) const;
    // Bytes of room kept for the text: a full field of four-byte characters, at most this bound.
    static constexpr size_t kMaxReserve = 4096;
    // Byte length of the UTF-8 sequence starting at s[i], 0 when it is not a valid one.
    static size_t SequenceLength(std::string_view s, size_t i);

private:
    std::string text_;
    std::string clean_;  // Insert's cleaned input
    size_t caret_ = 0;
    size_t maxChars_;
    bool multiline_;
};

}  // namespace engine
