/*
 * Loads JSON text and parses it into nlohmann values, with errors that name the resource. Parse
 * hands the loaded text to ParseText, which measures nesting before parsing; ParseBounded makes
 * the same check but reports failure through its return value. The remaining helpers word the
 * errors raised while values are mapped onto records.
 */
#include "framework/Json.h"

#include "engine/Resources.h"

nlohmann::json Json::Parse(const std::string& filename) {
    std::optional<std::string> text = engine::Resources::LoadText("Json/" + filename);
    if (!text) throw std::runtime_error("JSON: [" + filename + "] is missing");
    return ParseText(*text, filename);
}

int Json::NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            // At limit 100 the 101st open level returns 101, which is enough for the callers'
            // comparison with kMaxDepth.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            // The text is not validated yet; without this test, stray closing brackets would push
            // the depth below zero and hide later nesting.
            if (depth > 0) --depth;
        }
    }
    return deepest;
}

nlohmann::json Json::ParseBounded(std::string_view text) {
    // Callers must test is_discarded() before using the value.
    if (NestingDepth(text) > kMaxDepth) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

nlohmann::json Json::ParseText(const std::string& text, const std::string& name) {
    if (NestingDepth(text) > kMaxDepth)
        throw std::runtime_error("JSON: [" + name + "] is nested deeper than " + std::to_string(kMaxDepth) +
                                 " levels");
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("JSON: [" + name + "] does not parse: " + Reason(e));
    }
}

std::string Json::Reason(const nlohmann::json::exception& e) {
    std::string s = e.what();
    if (!s.empty() && s[0] == '[') {
        const size_t end = s.find("] ");
        if (end != std::string::npos) s.erase(0, end + 2);
    }
    return s;
}

std::string Json::Message(const std::string& name, const MemberError& e) {
    // An empty path means the top-level value itself failed, so there is no member to name.
    if (e.path.empty()) return "JSON: [" + name + "] " + e.reason;
    return "JSON: [" + name + "] member \"" + e.path + "\": " + e.reason;
}

void Json::RequireObject(const nlohmann::json& j) {
    // The path starts empty; each enclosing Member call puts its own name in front as the error
    // passes outwards.
    if (!j.is_object()) throw MemberError("", std::string("type must be object, but is ") + j.type_name());
}
