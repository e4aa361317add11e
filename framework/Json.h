#pragma once
// Packaged JSON text resources (under "Json") mapped onto records by member name.
//
//     struct Price { int Price = 0; std::string Name = "x"; };
//     TAPPORI_JSON(Price, Price, Name)        // at namespace scope, next to the record
//     Price p = Json::Get<Price>("structure.store");
//
// Members absent from the text keep their defaults; a member of the wrong type throws
// std::runtime_error naming the resource and the member path, e.g.
// JSON: [structure.store] member "items.Price": type must be number, but is string
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

class Json {
public:
    // A member that failed to map; the path grows as it leaves nested records.
    class MemberError : public std::runtime_error {
    public:
        MemberError(std::string memberPath, std::string why)
            : std::runtime_error(memberPath.empty() ? why : memberPath + ": " + why),
              path(std::move(memberPath)),
              reason(std::move(why)) {}
        std::string path;
        std::string reason;
    };

    // Throws std::runtime_error when the resource is missing, does not parse or does not map.
    template <class T>
    static T Get(const std::string& filename) {
        const nlohmann::json j = Parse(filename);
        T value{};
        try {
            j.get_to(value);
        } catch (const MemberError& e) {
            throw std::runtime_error(Message(filename, e));
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error("JSON: [" + filename + "] " + Reason(e));
        }
        return value;
    }
    // Maps already loaded text (the remote catalogue values); `name` is for the messages.
    template <class T>
    static T FromText(const std::string& text, const std::string& name) {
        const nlohmann::json j = ParseText(text, name);
        T value{};
        try {
            j.get_to(value);
        } catch (const MemberError& e) {
            throw std::runtime_error(Message(name, e));
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error("JSON: [" + name + "] " + Reason(e));
        }
        return value;
    }

    // Deeper nesting than this is refused before parsing: reading, copying or printing a value
    // walks it recursively, and text from outside must not decide how deep the stack goes.
    static constexpr int kMaxDepth = 100;
    static nlohmann::json Parse(const std::string& filename);
    // Throws std::runtime_error when the text does not parse or is nested deeper than kMaxDepth.
    static nlohmann::json ParseText(const std::string& text, const std::string& name);
    // The same without exceptions: a discarded value when the text does not parse or is too deep.
    static nlohmann::json ParseBounded(std::string_view text);
    // How deep the arrays and objects of a JSON text nest (strings skipped); stops counting past
    // limit, so a huge text of brackets costs one pass and no memory.
    static int NestingDepth(std::string_view text, int limit = kMaxDepth);
    // nlohmann's message without its "[json.exception...] " prefix.
    static std::string Reason(const nlohmann::json::exception& e);
    static std::string Message(const std::string& name, const MemberError& e);
    // Records map only from objects.
    static void RequireObject(const nlohmann::json& j);

    // A number that does not fit its member would be converted into garbage (or undefined
    // behaviour, for a float into an integer): refuse it like a member of the wrong type.
    template <class V>
    static void RequireInRange(const nlohmann::json& v, const char* name) {
        using N = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>,
                                              std::type_identity<V>>::type;
        if (!v.is_number() || std::is_same_v<N, bool>) return;
        bool ok = true;
        if constexpr (std::is_floating_point_v<N>) {
            const double d = v.get<double>();
            ok = std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<N>::max());
        } else if constexpr (std::is_integral_v<N>) {
            using L = std::numeric_limits<N>;
            if (v.is_number_float()) {
                const double d = v.get<double>();
                // Powers of two bound the range exactly: -2^(n-1) <= d < 2^(n-1) (or 0 <= d < 2^n).
                const double top = std::is_signed_v<N> ? -static_cast<double>(L::min())
                                                       : static_cast<double>(L::max() / 2 + 1) * 2.0;
                ok = d >= static_cast<double>(L::min()) && d < top;
            } else if (v.is_number_unsigned()) {
                ok = v.get<uint64_t>() <= static_cast<uint64_t>(L::max());
            } else {
                const int64_t x = v.get<int64_t>();
                ok = std::is_signed_v<N>
                         ? x >= static_cast<int64_t>(L::min()) && x <= static_cast<int64_t>(L::max())
                         : x >= 0 && static_cast<uint64_t>(x) <= static_cast<uint64_t>(L::max());
            }
        }
        if (!ok) throw MemberError(name, "number is out of range for the member");
    }

    template <class V>
    static void Member(const nlohmann::json& j, const char* name, V& out) {
        auto it = j.find(name);
        if (it == j.end()) return;
        if constexpr (std::is_arithmetic_v<V> || std::is_enum_v<V>) RequireInRange<V>(*it, name);
        try {
            it->get_to(out);
        } catch (const MemberError& e) {
            throw MemberError(e.path.empty() ? std::string(name) : std::string(name) + "." + e.path,
                              e.reason);
        } catch (const nlohmann::json::exception& e) {
            throw MemberError(name, Reason(e));
        }
    }
};

#define TAPPORI_JSON_FROM_MEMBER(m) Json::Member(tappori_json_j, #m, tappori_json_o.m);
#define TAPPORI_JSON_TO_MEMBER(m) tappori_json_j[#m] = tappori_json_o.m;

// Declares to_json/from_json for Type over the listed members (up to 63).
#define TAPPORI_JSON(Type, ...)                                                          \
    inline void to_json(nlohmann::json& tappori_json_j, const Type& tappori_json_o) {    \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TAPPORI_JSON_TO_MEMBER, __VA_ARGS__))   \
    }                                                                                    \
    inline void from_json(const nlohmann::json& tappori_json_j, Type& tappori_json_o) {  \
        Json::RequireObject(tappori_json_j);                                             \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TAPPORI_JSON_FROM_MEMBER, __VA_ARGS__)) \
    }
