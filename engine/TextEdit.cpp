/*
 * Edits UTF-8 text by whole code points while storing the caret as a byte offset. Input passes
 * through Clean, which uses SequenceLength to keep only valid sequences, and Insert then cuts it
 * to the room left. Because the stored text is therefore valid, Left and Right can find character
 * boundaries just by skipping continuation bytes, and Backspace and Delete reuse them to find what
 * to erase.
 */
#include "engine/TextEdit.h"

namespace engine {

namespace {
// UTF-8 continuation bytes have the bit form 10xxxxxx, which no lead byte shares.
bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

TextEdit::TextEdit(size_t maxChars, bool multiline) : maxChars_(maxChars), multiline_(multiline) {
    // Comparing against the bound divided by four keeps the multiplication from overflowing for a
    // huge limit. The default 140 gives 560 bytes; 1024 and above give 4096.
    const size_t room = maxChars < kMaxReserve / 4 ? maxChars * 4 : kMaxReserve;
    text_.reserve(room);
    clean_.reserve(room);
}

size_t TextEdit::SequenceLength(std::string_view s, size_t i) {
    if (i >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;  // a stray continuation byte, an overlong lead or beyond U+10FFFF
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!Continuation(b)) return 0;
        // Each continuation byte adds six bits. For E2 82 AC the lead gives 2, then 2 * 64 + 2 =
        // 130, then 130 * 64 + 44 = 8364, which is U+20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past the last plane are not text.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

std::string TextEdit::Clean(std::string_view input) const {
    std::string out;
    Clean(input, out);
    return out;
}

// `input` must not view `out`, which is emptied first.
void TextEdit::Clean(std::string_view input, std::string& out) const {
    out.clear();
    out.reserve(input.size());
    for (size_t i = 0; i < input.size();) {
        const size_t n = SequenceLength(input, i);
        if (n == 0) {
            // Skips a single byte, so a valid character right after a broken one is still found.
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(input[i]);
        if (n == 1) {
            if (c == '\r') {
                // Windows line ends paste as one newline.
                if (multiline_ && !(i + 1 < input.size() && input[i + 1] == '\n')) out += '\n';
                ++i;
                continue;
            }
            if (c == '\t') {
                out += ' ';
                ++i;
                continue;
            }
            // A newline depends on the field's mode; the other control characters and DEL are
            // dropped in both modes.
            if (c == '\n' ? !multiline_ : (c < 0x20 || c == 0x7F)) {
                ++i;
                continue;
            }
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(input[i + 1]) < 0xA0) {
            i += n;  // the C1 control block
            continue;
        }
        out.append(input.substr(i, n));
        i += n;
    }
}

size_t TextEdit::Length() const {
    size_t n = 0;
    for (char c : text_)
        if (!Continuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

size_t TextEdit::Insert(std::string_view input) {
    Clean(input, clean_);
    const std::string& clean = clean_;
    // Length is tested first because the unsigned subtraction would wrap if the text were ever
    // over the limit.
    size_t room = maxChars_ > Length() ? maxChars_ - Length() : 0;
    size_t taken = 0, bytes = 0;
    while (bytes < clean.size() && taken < room) {
        // The cleaned text holds only valid sequences, so the length is never 0 here and the loop
        // advances, stopping on a character boundary.
        bytes += SequenceLength(clean, bytes);
        ++taken;
    }
    text_.insert(caret_, clean, 0, bytes);
    caret_ += bytes;
    return taken;
}

void TextEdit::Left() {
    if (caret_ == 0) return;
    do --caret_;
    while (caret_ > 0 && Continuation(static_cast<unsigned char>(text_[caret_])));
}

void TextEdit::Right() {
    if (caret_ >= text_.size()) return;
    do ++caret_;
    while (caret_ < text_.size() && Continuation(static_cast<unsigned char>(text_[caret_])));
}

void TextEdit::Backspace() {
    if (caret_ == 0) return;
    const size_t end = caret_;
    // Left finds the start of the character: with the caret at 2 after a two-byte one, it moves to
    // 0 and bytes 0 to 2 are erased.
    Left();
    text_.erase(caret_, end - caret_);
}

void TextEdit::Delete() {
    if (caret_ >= text_.size()) return;
    const size_t start = caret_;
    Right();
    text_.erase(start, caret_ - start);
    // Right was used only to measure the character, so the caret goes back to where it was.
    caret_ = start;
}

void TextEdit::Clear() {
    text_.clear();
    caret_ = 0;
}

void TextEdit::SetText(std::string_view text) {
    Clear();
    Insert(text);
}

}  // namespace engine
