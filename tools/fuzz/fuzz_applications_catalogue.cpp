// The cross-promotion list: the scene assembly's check that the packaged text parses into an
// object, and the members the list is read by.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "framework/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetQuiet(true), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        nlohmann::json j = Json::ParseText(text, "structure.applications");
        Json::RequireObject(j);
        if (auto it = j.find("applications"); it != j.end() && it->is_array())
            for (const auto& app : *it)
                if (app.is_object()) (void)app.value("bundle", std::string());
    } catch (const std::exception&) {
    }
    return 0;
}
