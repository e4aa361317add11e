#include "framework/Text.h"

#include <cctype>

void Text::Awake() {
    Node::Awake();
    if (components.text && components.text->text.capacity() < kPartReserve)
        components.text->text.reserve(kPartReserve);
    if (components.textMesh && components.textMesh->text.capacity() < kPartReserve)
        components.textMesh->text.reserve(kPartReserve);
}

void Text::SetValue(const std::string& value) {
    if (components.text) components.text->text = value;
    if (components.textMesh) components.textMesh->text = value;
}

void Text::SetText(const std::string& templateText) {
    parameter = templateText;
    // Room for the filled text now, when the template is set (mostly while the scene is built),
    // rather than at the first fill, which may come in the middle of play.
    filled_.reserve(parameter.size() + 16);
    SetValue(parameter);
}

void Text::SetData(std::span<const std::string> values) {
    Fill(parameter, values, filled_);
    SetValue(filled_);
}

std::string Text::Fill(std::string_view t, const std::vector<std::string>& values) {
    std::string out;
    Fill(t, std::span<const std::string>(values), out);
    return out;
}

void Text::Fill(std::string_view t, std::span<const std::string> values, std::string& out) {
    // One pass with the longest number after "^", so "^1" never eats the start of "^12" and a
    // value that itself holds "^2" is not filled again.
    out.clear();
    out.reserve(t.size() + 16);
    size_t i = 0;
    while (i < t.size()) {
        if (t[i] == '^' && i + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 1]))) {
            size_t j = i + 1;
            size_t k = 0;
            while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) {
                if (k < 1000000) k = k * 10 + static_cast<size_t>(t[j] - '0');
                ++j;
            }
            if (k >= 1 && k <= values.size()) {
                out += values[k - 1];
                i = j;
                continue;
            }
            out.append(t.substr(i, j - i));
            i = j;
            continue;
        }
        out += t[i++];
    }
}
