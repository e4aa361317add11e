#include "framework/Json.h"

#include "engine/Resources.h"

nlohmann::json Json::Parse(const std::string& filename) {
    std::optional<std::string> text = engine::Resources::LoadText("Json/" + filename);
    if (!text) throw std::runtime_error("JSON: [" + filename + "] is missing");
    return ParseText(*text, filename);
}

nlohmann::json Json::ParseText(const std::string& text, const std::string& name) {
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
    if (e.path.empty()) return "JSON: [" + name + "] " + e.reason;
    return "JSON: [" + name + "] member \"" + e.path + "\": " + e.reason;
}

void Json::RequireObject(const nlohmann::json& j) {
    if (!j.is_object()) throw MemberError("", std::string("type must be object, but is ") + j.type_name());
}
