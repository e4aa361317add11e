// The store catalogue text mapped onto the store's records (what a damaged or hand-edited
// "structure.store" would be read as).
#include <cstddef>
#include <cstdint>
#include <string>

#include "economy/ControllerStore.h"
#include "engine/Log.h"
#include "framework/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetQuiet(true), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto s = Json::FromText<ControllerStore::Structure>(text, "structure.store");
        size_t n = 0;
        for (auto* items : s.balls.GetCategories()) n += items->size();
        for (auto* items : s.plates.GetCategories()) n += items->size();
        (void)n;
    } catch (const std::exception&) {
    }
    return 0;
}
