#pragma once
// Remote settings by key. Until the first fetch has completed, reads come from the local
// defaults registered at start-up; afterwards they go to the remote configuration service,
// which answers from the fetched values over those same defaults. Every read falls back to the
// caller's default silently.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class RemoteConfigService;

class RemoteConfig {
public:
    // One extra local default from the settings object's editor list.
    struct ParametersValue {
        std::string key;
        std::string value;
    };
    struct Settings {
        std::vector<ParametersValue> defaultValues;
    };

    // A boxed enumerator: its text form is its name.
    struct Enumerator {
        std::string name;
        int32_t value = 0;
    };
    using Value = std::variant<Enumerator, int32_t, std::string>;

    class Parameters {
    public:
        // Local defaults in registration order; handed to the service as texts.
        static std::vector<std::pair<std::string, Value>> parameters;

        // Keys are copied into a kept buffer for the lookups, so a literal key makes no heap block.
        static std::string GetString(std::string_view key, const std::string& defaultValue);
        // The same into `out` (its storage kept from call to call); a remote value is copied once
        // more on its way.
        static void GetString(std::string_view key, const std::string& defaultValue, std::string& out);
        static int32_t GetInt(std::string_view key, int32_t defaultValue);
        static float GetFloat(std::string_view key, float defaultValue);
        static double GetDouble(std::string_view key, double defaultValue);
        // Range-checked reads, for every value whose meaning has bounds: a number outside
        // [min, max] is clamped into it, with one log line per key and value; an absent value or
        // one that does not parse gives defaultValue (which should lie in the range).
        static int32_t GetInt(std::string_view key, int32_t defaultValue, int32_t min, int32_t max);
        static float GetFloat(std::string_view key, float defaultValue, float min, float max);

        static void Default();  // empties the local defaults
        // Adds one local default; a key that is already registered keeps its first value.
        static void Default(const std::string& key, Value value);
        // Hands the defaults to the service and starts a fetch (cache expiration zero).
        static void Refresh();

        static std::string TextOf(const Value& value);
        static const Value* Find(const std::string& key);
    };

    // True once the first fetch attempt has completed and its values are active. Set from the
    // fetch's worker; read lock-free on the main thread.
    static std::atomic<bool> remoteLoaded;

    // Creates the service (unless one was installed) and refreshes; a service that fails to
    // come up leaves the game on its local and code defaults.
    static void Connect();
    static bool IsLoaded() { return remoteLoaded.load(std::memory_order_acquire); }

    // The address the default service fetches from (file:// or http(s)://).
    static void SetUrl(std::string url);
    static const std::string& GetUrl();
    // Installs a service (tests pass a null or scripted one); replaces the current one.
    static void SetService(std::unique_ptr<RemoteConfigService> service);
    static RemoteConfigService* GetService();
    // Back to the state of a fresh process: no service, no defaults, not loaded (tests).
    static void Reset();
};
