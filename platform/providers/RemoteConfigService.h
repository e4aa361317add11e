#pragma once
// Remote configuration service adapter.
// Implements: in-application defaults (text), a fetch of one JSON object of key -> value from a
// file:// or http(s):// address that always asks the source (no cache), activation of the
// fetched values, and text / 64-bit integer / double reads of the active values over the defaults.
// Leaves out: fetch throttling, persisting fetched values between launches, real-time updates,
// per-user conditions.
// The null form never completes a fetch and answers nothing, so the game stays on its local
// and code defaults.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
class WebRequest;
}

class RemoteConfigService {
public:
    using Defaults = std::vector<std::pair<std::string, std::string>>;
    virtual ~RemoteConfigService() = default;
    virtual void SetDefaults(const Defaults& defaults) = 0;
    // Starts a fetch; once it ends (well or not) the fetched values are activated and
    // `onActivated` runs, possibly on a worker thread.
    virtual void FetchAndActivate(std::function<void()> onActivated) = 0;
    // Absent: unknown key, wrong type or a value that does not parse.
    virtual std::optional<std::string> GetString(const std::string& key) const = 0;
    virtual std::optional<int64_t> GetLong(const std::string& key) const = 0;
    virtual std::optional<double> GetDouble(const std::string& key) const = 0;
};

class NullRemoteConfigService final : public RemoteConfigService {
public:
    void SetDefaults(const Defaults&) override {}
    void FetchAndActivate(std::function<void()>) override {}
    std::optional<std::string> GetString(const std::string&) const override { return std::nullopt; }
    std::optional<int64_t> GetLong(const std::string&) const override { return std::nullopt; }
    std::optional<double> GetDouble(const std::string&) const override { return std::nullopt; }
};

class JsonRemoteConfigService final : public RemoteConfigService {
public:
    static constexpr double kFetchSeconds = 30;  // the whole fetch; size and first byte: web defaults

    explicit JsonRemoteConfigService(std::string url);
    ~JsonRemoteConfigService() override;  // aborts a pending fetch and joins its watcher

    void SetDefaults(const Defaults& defaults) override;
    void FetchAndActivate(std::function<void()> onActivated) override;
    std::optional<std::string> GetString(const std::string& key) const override;
    std::optional<int64_t> GetLong(const std::string& key) const override;
    std::optional<double> GetDouble(const std::string& key) const override;

    const std::string& Url() const { return url_; }
    bool Activated() const { return activated_.load(std::memory_order_acquire); }
    // Parses a fetched body into the active values (false, and nothing active, when it is not
    // a JSON object). Public so the fetch can be exercised without a transfer.
    bool Activate(const std::string& body);

    // Strict conversions shared by every read: whole text, no spaces, in range.
    static std::optional<int64_t> ParseLong(const std::string& text);
    static std::optional<double> ParseDouble(const std::string& text);

private:
    const nlohmann::json* Active(const std::string& key) const;
    const std::string* Default(const std::string& key) const;

    std::string url_;
    std::unordered_map<std::string, std::string> defaults_;
    nlohmann::json active_ = nlohmann::json::object();  // written once, before activated_
    std::atomic<bool> activated_{false};
    std::atomic<bool> stop_{false};
    std::shared_ptr<engine::WebRequest> request_;
    std::thread watcher_;
};
