/*
 * Serves configuration values by key, from the fetched JSON object first and the text defaults
 * behind it. FetchAndActivate starts the transfer and a watcher thread, which parses the answer
 * into the active values and then raises activated_; the getters ignore those values until the
 * flag is up, so they need no lock. SetDefaults takes none either and must not run while another
 * thread reads. A fetched value of an unsuitable type gives no answer and does not fall back to
 * the default.
 */
#include "platform/providers/RemoteConfigService.h"

#include <charconv>
#include <cmath>

#include "engine/Log.h"
#include "engine/Web.h"
#include "framework/Json.h"
#include "platform/Settings.h"

namespace {

std::optional<std::string> TextOf(const nlohmann::json& v) {
    // A string is returned as it is, since dump() would put quotes around it; the number 5 becomes
    // "5".
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number() || v.is_object() || v.is_array()) return v.dump();
    return std::nullopt;  // true/false/null are no texts of ours
}

}  // namespace

JsonRemoteConfigService::JsonRemoteConfigService(std::string url) : url_(std::move(url)) {}

JsonRemoteConfigService::~JsonRemoteConfigService() {
    // Raised before the abort, so a watcher woken by it finds the flag and leaves without running
    // the callback. The join must come before the members go, because the watcher uses them.
    stop_.store(true);
    if (request_) request_->Abort();
    if (watcher_.joinable()) watcher_.join();
}

void JsonRemoteConfigService::SetDefaults(const Defaults& defaults) {
    defaults_.clear();
    // emplace keeps the first of two entries with the same key.
    for (const auto& [key, value] : defaults) defaults_.emplace(key, value);
}

void JsonRemoteConfigService::FetchAndActivate(std::function<void()> onActivated) {
    if (request_ || url_.empty()) {
        // One fetch per process; an empty address activates nothing at once.
        if (!request_ && !activated_.load()) {
            // The active object is still empty, so reads go on to the defaults. A second call
            // finds the flag raised and does not run its callback.
            activated_.store(true, std::memory_order_release);
            if (onActivated) onActivated();
        }
        return;
    }
    // Never reset, so a later call returns without a fetch and without running its callback.
    request_ = engine::WebRequest::Get(url_, kFetchSeconds);
    // The completion runs here, off the main thread: it only fills the active values and raises
    // the flags; every reader polls them.
    // The settings object belongs to the main thread: the watcher takes what it needs now.
    const bool logs = !Settings::IsApplicationLogsDisabled();
    watcher_ = std::thread([this, logs, request = request_, onActivated = std::move(onActivated)] {
        // Waits in steps of 0.05 seconds to notice the stop flag soon.
        while (!request->WaitFor(0.05))
            if (stop_.load()) return;
        if (stop_.load()) return;
        if (request->Failed()) {
            if (logs)
                engine::Log::Warning("REMOTE: [" + url_ + "] fetch failed: " + request->Error() +
                                     ", using the defaults");
        } else if (!Activate(request->Text())) {
            if (logs)
                engine::Log::Warning("REMOTE: [" + url_ +
                                     "] answer is not a JSON object, using the defaults");
        }
        // Raised after a failure too, with the active object left empty. The release store
        // publishes what Activate wrote to readers that load the flag with acquire.
        activated_.store(true, std::memory_order_release);
        if (onActivated) onActivated();
    });
}

bool JsonRemoteConfigService::Activate(const std::string& body) {
    nlohmann::json parsed = Json::ParseBounded(body);
    if (!parsed.is_object()) return false;
    active_ = std::move(parsed);
    return true;
}

const nlohmann::json* JsonRemoteConfigService::Active(const std::string& key) const {
    if (!activated_.load(std::memory_order_acquire)) return nullptr;
    auto it = active_.find(key);
    return it == active_.end() ? nullptr : &*it;
}

const std::string* JsonRemoteConfigService::Default(const std::string& key) const {
    auto it = defaults_.find(key);
    return it == defaults_.end() ? nullptr : &it->second;
}

std::optional<std::string> JsonRemoteConfigService::GetString(const std::string& key) const {
    if (const auto* v = Active(key)) return TextOf(*v);
    if (const auto* d = Default(key)) return *d;
    return std::nullopt;
}

std::optional<int64_t> JsonRemoteConfigService::GetLong(const std::string& key) const {
    if (const auto* v = Active(key)) {
        if (v->is_number_integer()) {
            // A larger unsigned value would turn negative in the conversion.
            if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
                return std::nullopt;
            return v->get<int64_t>();
        }
        if (v->is_number_float()) {
            double d = v->get<double>();
            // Takes whole numbers only: 5.0 gives 5, 5.5 gives nothing. The limit stays below
            // 2^63, about 9.22e18, past which the cast is undefined.
            if (d != std::trunc(d) || std::fabs(d) > 9.0e18) return std::nullopt;
            return static_cast<int64_t>(d);
        }
        if (v->is_string()) return ParseLong(v->get<std::string>());
        return std::nullopt;
    }
    if (const auto* d = Default(key)) return ParseLong(*d);
    return std::nullopt;
}

std::optional<double> JsonRemoteConfigService::GetDouble(const std::string& key) const {
    if (const auto* v = Active(key)) {
        if (v->is_number()) return v->get<double>();
        if (v->is_string()) return ParseDouble(v->get<std::string>());
        return std::nullopt;
    }
    if (const auto* d = Default(key)) return ParseDouble(*d);
    return std::nullopt;
}

std::optional<int64_t> JsonRemoteConfigService::ParseLong(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12x" leaves ptr before the end
    // and is refused; " 12" and "+12" do not parse at all.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> JsonRemoteConfigService::ParseDouble(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars accepts "inf" and "nan" as doubles, hence the finite check.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}
