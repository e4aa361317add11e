/*
 * Converts text to colours and whole numbers, and trims, splits and capitalises strings. Trim is
 * the shared step: the string form of ToInt and TrimSplit both pass their input through it, so
 * blanks around a number or a list item do not matter. Nothing here keeps state or changes the
 * caller's arguments.
 */
#include "framework/Extensions.h"

#include <cctype>
#include <charconv>

engine::Color ToColor(const std::string& s) {
    engine::Color c;
    if (engine::Color::TryParseHtmlString(s.c_str(), c)) return c;
    // Second try for colours written without the hash; the error below quotes the text as it was
    // given.
    if (engine::Color::TryParseHtmlString(("#" + s).c_str(), c)) return c;
    throw std::invalid_argument("Invalid conversion: string (\"" + s + "\") to color");
}

int ToInt(char c, const std::string& crashInfo) {
    if (c >= '0' && c <= '9') return c - '0';
    throw std::invalid_argument(std::string("Invalid conversion: char ('") + c + "') to int (" + crashInfo +
                                ")");
}

int ToInt(const std::string& s, const std::string& crashInfo) {
    // Only a truly empty string counts as 0; one made of blanks is empty after trimming and throws
    // below.
    if (s.empty()) return 0;
    // Whole numbers with optional surrounding blanks and sign, within 32 bits.
    const std::string t = Trim(s);
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // std::from_chars takes a minus but no plus, so a single leading plus is skipped here. "+7"
    // gives 7, while "+" and "+-7" keep the plus and fail.
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
    int value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be used up: "12a" stops at the a and throws, and 3000000000 is refused
    // as out of range.
    if (first == last || ec != std::errc() || end != last)
        throw std::invalid_argument("Invalid conversion: string (\"" + s + "\") to int (" + crashInfo + ")");
    return value;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::vector<std::string> TrimSplit(const std::string& s, char separator) {
    const std::string t = Trim(s);
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = t.find(separator, start);
        out.push_back(Trim(
            std::string_view(t).substr(start, at == std::string::npos ? std::string::npos : at - start)));
        // The last piece is stored before leaving, so "a, b," gives "a", "b" and "", and an empty
        // string gives one empty item.
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

std::string UppercaseFirstLetter(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

engine::Color WithAlpha(engine::Color color, float alpha) {
    color.a = alpha;
    return color;
}
