// A fetched remote-config body activated and read back through every typed getter, for the
// keys the game reads and for the keys the body itself names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "platform/providers/RemoteConfigService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetQuiet(true), true);
    (void)quiet;
    const std::string body(reinterpret_cast<const char*>(data), size);
    JsonRemoteConfigService service("");
    service.SetDefaults(
        {{"ad_interstitial_interval", "60"}, {"config_songs", ""}, {"swap_song_index", "-1"}});
    if (!service.Activate(body)) return 0;
    static const char* keys[] = {"ad_interstitial_interval", "config_songs", "swap_song_index", "", "x"};
    for (const char* k : keys) {
        (void)service.GetString(k);
        (void)service.GetLong(k);
        (void)service.GetDouble(k);
    }
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) {
            (void)service.GetString(it.key());
            (void)service.GetLong(it.key());
            (void)service.GetDouble(it.key());
        }
    (void)JsonRemoteConfigService::ParseLong(body);
    (void)JsonRemoteConfigService::ParseDouble(body);
    return 0;
}
