/*
 * Turns text settings into typed values, with numeric reads passing through parse, fit and clamp
 * steps that end in a usable number or the caller's default. Start-up has a fixed order: SetUrl
 * and the Default calls come first, then Connect builds a service if none is held, and Refresh
 * hands it the local list as texts and starts the fetch. The fetch's callback sets remoteLoaded,
 * and from then on the getters stop looking at the local list. The service, its address and the
 * list are process-wide state shared by these static methods.
 */
#include "platform/RemoteConfig.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/Log.h"
#include "platform/providers/RemoteConfigService.h"

std::vector<std::pair<std::string, RemoteConfig::Value>> RemoteConfig::Parameters::parameters;
std::atomic<bool> RemoteConfig::remoteLoaded{false};

namespace {

// A key as the lookups take it, in storage kept per thread.
const std::string& KeptKey(std::string_view key) {
    // One buffer serves a whole thread, so the returned reference holds this key only until the
    // next KeptKey call on that thread. The helpers below take the finished string and do not call
    // KeptKey again, which keeps the key intact up to the log line.
    thread_local std::string kept;
    kept.assign(key);
    return kept;
}

std::unique_ptr<RemoteConfigService>& Service() {
    static std::unique_ptr<RemoteConfigService> service;
    return service;
}

std::string& Url() {
    static std::string url;
    return url;
}

std::optional<int32_t> Narrow(std::optional<int64_t> v) {
    // The check comes before the cast because 2147483648 is one past the 32-bit maximum and has no
    // int32_t form. An absent value stays absent.
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

// The local text of key parsed as a number, before the first fetch.
std::optional<int64_t> LocalLong(const std::string& key) {
    const auto* v = RemoteConfig::Parameters::Find(key);
    // Going through TextOf lets a stored number 12 and a stored text "12" take the same parsing
    // path. An Enumerator is parsed by its name, not by its number.
    return v ? JsonRemoteConfigService::ParseLong(RemoteConfig::Parameters::TextOf(*v)) : std::nullopt;
}

std::optional<double> LocalDouble(const std::string& key) {
    const auto* v = RemoteConfig::Parameters::Find(key);
    return v ? JsonRemoteConfigService::ParseDouble(RemoteConfig::Parameters::TextOf(*v)) : std::nullopt;
}

RemoteConfigService* Remote() {
    // Null has two meanings here, not loaded yet or loaded with no service installed. Callers that
    // have already tested IsLoaded are left with the second and answer with the default.
    return RemoteConfig::IsLoaded() ? Service().get() : nullptr;
}

std::optional<int64_t> ReadLong(const std::string& key) {
    if (RemoteConfig::IsLoaded()) {
        auto* service = Remote();
        // After loading, a missing value is not looked up in the local list again, since Refresh
        // has already given that list to the service.
        return service ? service->GetLong(key) : std::nullopt;
    }
    return LocalLong(key);
}

std::optional<double> ReadDouble(const std::string& key) {
    if (RemoteConfig::IsLoaded()) {
        auto* service = Remote();
        return service ? service->GetDouble(key) : std::nullopt;
    }
    return LocalDouble(key);
}

std::string Number(double v) {
    std::ostringstream s;
    // The stream's default of six significant digits applies, so 1234567 prints as 1.23457e+06.
    // Only log texts use this, not the returned values.
    s << v;
    return s.str();
}

// Says once per key and value that a value was out of its range, so a bad answer read every
// frame does not flood the log.
void LogOutOfRange(const std::string& key, const std::string& value, const std::string& min,
                   const std::string& max, const std::string& used) {
    static std::mutex mutex;
    static std::set<std::string> said;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The size test comes before the insert, so the set stops at 1001 pairs and further ones
        // go unlogged. This bounds memory when a value keeps changing.
        if (said.size() > 1000 || !said.insert(key + "=" + value).second) return;
    }
    engine::Log::Warning("REMOTE: [" + key + "] value " + value + " is outside " + min + ".." + max +
                         ", using " + used);
}

}  // namespace

std::string RemoteConfig::Parameters::TextOf(const Value& value) {
    if (const auto* e = std::get_if<Enumerator>(&value)) return e->name;
    if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    // Enumerator and int32_t are ruled out above, so std::get finds the one alternative left and
    // does not throw.
    return std::get<std::string>(value);
}

// The pointer leads into the vector, so adding or clearing defaults can leave it dangling. Use it
// before the list changes.
const RemoteConfig::Value* RemoteConfig::Parameters::Find(const std::string& key) {
    for (const auto& [k, v] : parameters)
        if (k == key) return &v;
    return nullptr;
}

std::string RemoteConfig::Parameters::GetString(std::string_view keyText, const std::string& defaultValue) {
    const std::string& key = KeptKey(keyText);
    if (IsLoaded()) {
        auto* service = Remote();
        auto text = service ? service->GetString(key) : std::nullopt;
        // An empty text from the service counts as absent and gives defaultValue, while an empty
        // local default is returned as it stands.
        return text && !text->empty() ? *text : defaultValue;
    }
    const auto* v = Find(key);
    return v ? TextOf(*v) : defaultValue;
}

void RemoteConfig::Parameters::GetString(std::string_view keyText, const std::string& defaultValue,
                                         std::string& out) {
    const std::string& key = KeptKey(keyText);
    if (IsLoaded()) {
        auto* service = Remote();
        auto text = service ? service->GetString(key) : std::nullopt;
        out.assign(text && !text->empty() ? *text : defaultValue);
        return;
    }
    const auto* v = Find(key);
    if (!v)
        out.assign(defaultValue);
    else if (const auto* text = std::get_if<std::string>(v))
        out.assign(*text);
    else
        out.assign(TextOf(*v));
}

int32_t RemoteConfig::Parameters::GetInt(std::string_view keyText, int32_t defaultValue) {
    const std::string& key = KeptKey(keyText);
    std::optional<int64_t> v;
    if (IsLoaded()) {
        if (auto* service = Remote()) v = service->GetLong(key);
    } else {
        v = LocalLong(key);
    }
    // A value outside 32 bits would wrap into nonsense; the caller's default is the safe answer.
    return Narrow(v).value_or(defaultValue);
}

double RemoteConfig::Parameters::GetDouble(std::string_view keyText, double defaultValue) {
    const std::string& key = KeptKey(keyText);
    std::optional<double> v;
    if (IsLoaded()) {
        if (auto* service = Remote()) v = service->GetDouble(key);
    } else {
        v = LocalDouble(key);
    }
    return v.value_or(defaultValue);
}

// Clamps where the two-argument form would give the default: with the range 0..100, 150 returns
// 100 and -5 returns 0.
int32_t RemoteConfig::Parameters::GetInt(std::string_view keyText, int32_t defaultValue, int32_t min,
                                         int32_t max) {
    const std::string& key = KeptKey(keyText);
    std::optional<int64_t> v = ReadLong(key);
    if (!v) {
        // A whole number too large for 64 bits still has a side of the range it lies on.
        std::optional<double> d = ReadDouble(key);
        // The limit sits a little below the 64-bit maximum of about 9.22e18. If only the double
        // parse succeeds, 2.5 is under the limit and gives the default, while 1e20 passes and is
        // pinned to the 64-bit end on its side, to be clamped below. NaN fails the trunc
        // comparison and gives the default.
        if (!d || std::fabs(*d) < 9.0e18 || *d != std::trunc(*d)) return defaultValue;
        v = *d > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    if (*v >= min && *v <= max) return static_cast<int32_t>(*v);
    const int32_t used = *v < min ? min : max;
    LogOutOfRange(key, std::to_string(*v), std::to_string(min), std::to_string(max), std::to_string(used));
    return used;
}

float RemoteConfig::Parameters::GetFloat(std::string_view keyText, float defaultValue, float min, float max) {
    const std::string& key = KeptKey(keyText);
    std::optional<double> v = ReadDouble(key);
    // NaN and the infinities have no usable place in the range, so they give the default and are
    // not clamped or logged.
    if (!v || !std::isfinite(*v)) return defaultValue;
    if (*v >= min && *v <= max) return static_cast<float>(*v);
    const float used = *v < min ? min : max;
    LogOutOfRange(key, Number(*v), Number(min), Number(max), Number(used));
    return used;
}

float RemoteConfig::Parameters::GetFloat(std::string_view key, float defaultValue) {
    double v = GetDouble(key, static_cast<double>(defaultValue));
    // Tested as a double first, because casting a number beyond the float range is undefined: 1e39
    // exceeds about 3.4e38 and gives the default.
    if (v > std::numeric_limits<float>::max() || v < -std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(v);
}

void RemoteConfig::Parameters::Default() {
    parameters.clear();
}

void RemoteConfig::Parameters::Default(const std::string& key, Value value) {
    if (Find(key)) {
        engine::Log::Warning("REMOTE: [" + key + "] local default registered twice, keeping the first value");
        return;
    }
    parameters.emplace_back(key, std::move(value));
}

void RemoteConfig::Parameters::Refresh() {
    auto* service = Service().get();
    if (!service) return;
    RemoteConfigService::Defaults defaults;
    defaults.reserve(parameters.size());
    for (const auto& [k, v] : parameters) defaults.emplace_back(k, TextOf(v));
    // The defaults must be in place before the fetch starts, because its callback may switch reads
    // over to the service at any moment after that.
    service->SetDefaults(defaults);
    // The release store pairs with the acquire load in IsLoaded, so a thread that sees true also
    // sees what was written before the callback ran.
    service->FetchAndActivate([] { remoteLoaded.store(true, std::memory_order_release); });
}

void RemoteConfig::Connect() {
    try {
        // The address is read only when the service is built here. A SetUrl call made later does
        // not reach a service that already exists.
        if (!Service()) Service() = std::make_unique<JsonRemoteConfigService>(Url());
        Parameters::Refresh();
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("REMOTE: service could not start (") + e.what() +
                             "), using the local defaults");
        Service().reset();
    }
}

void RemoteConfig::SetUrl(std::string url) {
    Url() = std::move(url);
}
const std::string& RemoteConfig::GetUrl() {
    return Url();
}

void RemoteConfig::SetService(std::unique_ptr<RemoteConfigService> service) {
    // The previous service is destroyed here. Passing null empties the holder, and the next
    // Connect then builds the default service.
    Service() = std::move(service);
}
RemoteConfigService* RemoteConfig::GetService() {
    return Service().get();
}

void RemoteConfig::Reset() {
    Service().reset();
    Parameters::parameters.clear();
    // Cleared last, so a fetch callback that runs while the service is being destroyed cannot
    // leave the flag set.
    remoteLoaded.store(false);
}
