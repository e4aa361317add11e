#pragma once
// A text node with "^1", "^2", ... placeholders in its template `parameter`.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/Node.h"

class Text : public Node {
public:
    std::string parameter;  // the template

    // The filled text has room for a short line from the start (texts are made while the scene is
    // built), so a first fill in the middle of play makes no heap block.
    Text() { filled_.reserve(kFilledReserve); }
    // The text parts get the same room when the node wakes, so a first long value set in the
    // middle of play (a title, a description) makes no heap block either.
    void Awake() override;

    // Writes into every text part of the object (UI text, 3D text).
    virtual void SetValue(const std::string& value);
    virtual void SetText(const std::string& templateText);
    // "^i" becomes value i (i from 1); placeholders without data stay as written.
    void SetData(const std::vector<std::string>& values) { SetData(std::span<const std::string>(values)); }
    // The filled text is built in one kept buffer, so a number shown every landing allocates
    // nothing once the buffer has grown.
    void SetData(std::span<const std::string> values);
    template <class... Args>
    void SetData(const Args&... values) {
        const std::array<std::string, sizeof...(Args)> texts{ToText(values)...};
        SetData(std::span<const std::string>(texts));
    }

    // The template filled with values, without touching the text parts.
    static std::string Fill(std::string_view templateText, const std::vector<std::string>& values);
    static void Fill(std::string_view templateText, std::span<const std::string> values, std::string& out);

private:
    static constexpr size_t kFilledReserve = 48;
    static constexpr size_t kPartReserve = 96;
    std::string filled_;

    template <class T>
    static std::string ToText(const T& v) {
        if constexpr (std::is_arithmetic_v<T>)
            return std::to_string(v);
        else
            return std::string(v);
    }
};
