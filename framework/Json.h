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
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

class Json {
public:
    // A member that failed to map; the path grows as it leaves nested records.
    class MemberError : public std::runtime_error {
    public:
        MemberError(std::string path, std::string reason)
            : std::runtime_error(path.empty() ? reason : path + ": " + reason),
              path(std::move(path)),
              reason(std::move(reason)) {}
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

    static nlohmann::json Parse(const std::string& filename);
    static nlohmann::json ParseText(const std::string& text, const std::string& name);
    // nlohmann's message without its "[json.exception...] " prefix.
    static std::string Reason(const nlohmann::json::exception& e);
    static std::string Message(const std::string& name, const MemberError& e);
    // Records map only from objects.
    static void RequireObject(const nlohmann::json& j);

    template <class V>
    static void Member(const nlohmann::json& j, const char* name, V& out) {
        auto it = j.find(name);
        if (it == j.end()) return;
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
