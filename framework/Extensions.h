#pragma once
// Collection and text helpers. Conversions throw std::invalid_argument with messages such as
// Invalid conversion: string ("abc") to int (level).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Types.h"
#include "framework/Math.h"

// An element at a random index; an empty collection throws std::out_of_range.
template <class C>
auto& Random(C& collection) {
    const int count = static_cast<int>(std::size(collection));
    if (count == 0) throw std::out_of_range("Random: empty collection");
    return collection[static_cast<size_t>(Math::Random(0, count - 1))];
}
template <class C>
const auto& Random(const C& collection) {
    const int count = static_cast<int>(std::size(collection));
    if (count == 0) throw std::out_of_range("Random: empty collection");
    return collection[static_cast<size_t>(Math::Random(0, count - 1))];
}

// In-place Fisher-Yates.
template <class C>
void Shuffle(C& collection) {
    for (int i = static_cast<int>(std::size(collection)) - 1; i >= 1; --i) {
        const int j = Math::Random(0, i);
        using std::swap;
        swap(collection[static_cast<size_t>(i)], collection[static_cast<size_t>(j)]);
    }
}

// Swaps when both indices lie inside the list, else leaves it alone.
template <class C>
C& Swap(C& list, int indexA, int indexB) {
    const int count = static_cast<int>(std::size(list));
    if (indexA >= 0 && indexA < count && indexB >= 0 && indexB < count) {
        using std::swap;
        swap(list[static_cast<size_t>(indexA)], list[static_cast<size_t>(indexB)]);
    }
    return list;
}

// "#B46FD7" or "B46FD7"; anything else throws.
engine::Color ToColor(const std::string& s);

// key + kv + value + seq for every entry, trailing seq characters removed; null gives "".
template <class Map>
std::string ToStringFlattened(const Map* source, std::string_view keyValueSeparator,
                              std::string_view sequenceSeparator) {
    if (!source) return {};
    std::string out;
    for (const auto& [key, value] : *source) {
        out += key;
        out += keyValueSeparator;
        out += value;
        out += sequenceSeparator;
    }
    while (!out.empty() && !sequenceSeparator.empty() &&
           sequenceSeparator.find(out.back()) != std::string_view::npos)
        out.pop_back();
    return out;
}
template <class Map>
std::string ToStringFlattened(const Map& source, std::string_view keyValueSeparator,
                              std::string_view sequenceSeparator) {
    return ToStringFlattened(&source, keyValueSeparator, sequenceSeparator);
}

int ToInt(char c, const std::string& crashInfo);
int ToInt(const std::string& s, const std::string& crashInfo);
std::vector<std::string> TrimSplit(const std::string& s, char separator);
std::string Trim(std::string_view s);
std::string UppercaseFirstLetter(std::string s);
engine::Color WithAlpha(engine::Color color, float alpha);

template <class T>
T ToPowerOf(T input, int power) {
    T result = 1;
    for (int i = 0; i < power; ++i) result *= input;
    return result;
}
