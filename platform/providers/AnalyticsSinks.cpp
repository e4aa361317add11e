#include "platform/providers/AnalyticsSinks.h"

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Web.h"

namespace {

nlohmann::ordered_json ToObject(const AnalyticsParams& params) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const auto& [k, v] : params) o[k] = v;
    return o;
}

std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

JsonLinesWriter::JsonLinesWriter(std::string path, std::string collectorUrl)
    : path_(std::move(path)), collectorUrl_(std::move(collectorUrl)) {}

JsonLinesWriter::~JsonLinesWriter() {
    if (file_) std::fclose(file_);
}

void JsonLinesWriter::Write(const std::string& line) {
    if (!file_ && !failed_ && !path_.empty()) {
        std::filesystem::path parent = std::filesystem::path(path_).parent_path();
        if (!parent.empty()) engine::MakeDirs(parent.string());
        file_ = std::fopen(path_.c_str(), "a");
        if (!file_) {
            failed_ = true;
            engine::Log::Warning("ANALYTICS: [" + path_ + "] could not be opened, events are not written");
        }
    }
    if (file_) {
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    // Fire and forget: the web worker keeps the request alive until it ends.
    if (!collectorUrl_.empty()) engine::WebRequest::Post(collectorUrl_, line);
}

FileMobileAnalyticsSink::FileMobileAnalyticsSink(std::string path, std::string collectorUrl)
    : writer_(std::move(path), std::move(collectorUrl)) {}

void FileMobileAnalyticsSink::SetUserProperty(const std::string& name, const std::string& value) {
    for (auto& [k, v] : userProperties_)
        if (k == name) {
            v = value;
            return;
        }
    userProperties_.emplace_back(name, value);
}

void FileMobileAnalyticsSink::LogEvent(const std::string& name, const AnalyticsParams& parameters) {
    nlohmann::ordered_json j;
    j["ts"] = static_cast<int64_t>(std::time(nullptr));
    j["event"] = name;
    j["params"] = ToObject(parameters);
    j["user"] = ToObject(userProperties_);
    writer_.Write(Dump(j));
}

FileEngineAnalyticsSink::FileEngineAnalyticsSink(std::string path, std::string collectorUrl)
    : writer_(std::move(path), std::move(collectorUrl)) {}

void FileEngineAnalyticsSink::CustomEvent(const std::string& name, const AnalyticsParams& parameters) {
    nlohmann::ordered_json j;
    j["ts"] = static_cast<int64_t>(std::time(nullptr));
    j["event"] = name;
    j["params"] = ToObject(parameters);
    writer_.Write(Dump(j));
}

FileAttributionSink::FileAttributionSink(std::string path, std::string collectorUrl)
    : writer_(std::move(path), std::move(collectorUrl)) {}

void FileAttributionSink::Init(const std::string& developerKey, const std::string& applicationId,
                               bool debug) {
    applicationId_ = applicationId;
    debug_ = debug;
    initialised_ = !developerKey.empty();
    if (!initialised_)
        engine::Log::Warning("ATTRIBUTION: no developer key set, attribution events are dropped");
}

void FileAttributionSink::TrackEvent(const std::string& name, const AnalyticsParams& values) {
    if (!initialised_) return;
    nlohmann::ordered_json j;
    j["ts"] = static_cast<int64_t>(std::time(nullptr));
    j["app_id"] = applicationId_;
    j["event"] = name;
    j["values"] = ToObject(values);
    writer_.Write(Dump(j));
    if (debug_) engine::Log::Debug("ATTRIBUTION: event " + name);
}
