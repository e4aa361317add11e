/*
 * Turns named events with ordered text parameters into single-line JSON records, which are
 * appended to a file and posted to a collector when one is set. Each sink checks whether its text
 * is pure ASCII: if so, the record is built in the sink's own line buffer, otherwise an ordered
 * JSON object is filled and dumped. Both routes must write the same keys in the same order, so a
 * change to one belongs in the other too. Either way the finished line goes to the sink's own
 * writer, which opens its file at the first record. The line buffer is reused by the next event,
 * so calls on one sink must not overlap.
 */
#include "platform/providers/AnalyticsSinks.h"

#include <sys/stat.h>

#include <charconv>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Web.h"

namespace {

// The ordered object keeps insertion order; a repeated name overwrites the value at its first
// place, which AppendObject has to match.
nlohmann::ordered_json ToObject(const AnalyticsParams& params) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const auto& [k, v] : params) o[k] = v;
    return o;
}

// Compact output with UTF-8 left as it is. The replace handler puts U+FFFD where bytes are
// invalid; the default handler would throw instead.
std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Lines of ASCII text are written by hand into a kept buffer, so an event costs no allocation
// once the buffer has grown to the longest line; the output is the JSON library's, byte for
// byte. Text beyond ASCII goes through the library, which checks and repairs its UTF-8.
bool Ascii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool Ascii(const AnalyticsParams& params) {
    for (const auto& [k, v] : params)
        if (!Ascii(k) || !Ascii(v)) return false;
    return true;
}

void AppendString(std::string& out, const std::string& s) {
    out += '"';
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// As a JSON object keeps a repeated name once: at its first place, with its last value.
void AppendObject(std::string& out, const AnalyticsParams& params) {
    out += '{';
    bool first = true;
    for (size_t i = 0; i < params.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j) seen = params[j].first == params[i].first;
        if (seen) continue;
        const std::string* value = &params[i].second;
        for (size_t j = i + 1; j < params.size(); ++j)
            if (params[j].first == params[i].first) value = &params[j].second;
        if (!first) out += ',';
        first = false;
        AppendString(out, params[i].first);
        out += ':';
        AppendString(out, *value);
    }
    out += '}';
}

// Starts a line with its time stamp: `{"ts":N`.
void AppendTimestamp(std::string& out) {
    // A signed 64-bit number takes at most 20 characters, sign included. to_chars adds no
    // terminating zero, hence the append by range.
    char ts[24];
    const auto end = std::to_chars(ts, ts + sizeof ts, static_cast<int64_t>(std::time(nullptr))).ptr;
    // assign drops the previous event's text, so this has to be the first step of a line.
    out.assign("{\"ts\":");
    out.append(ts, end);
}

// Leaves the object open; the caller adds its remaining members and the closing brace.
void AppendHead(std::string& out, const std::string& name) {
    AppendTimestamp(out);
    out += ",\"event\":";
    AppendString(out, name);
}

constexpr size_t kLineReserve = 4096;

}  // namespace

JsonLinesWriter::JsonLinesWriter(std::string path, std::string collectorUrl)
    : path_(std::move(path)), collectorUrl_(std::move(collectorUrl)) {
    // Read from path_, as the parameter has been moved from. A bare file name gives an empty
    // folder, and Write then skips making one.
    folder_ = std::filesystem::path(path_).parent_path().string();
}

JsonLinesWriter::~JsonLinesWriter() {
    if (file_) std::fclose(file_);
}

void JsonLinesWriter::Write(const std::string& line) {
    // After one failed open, failed_ stops further attempts and warnings. With an empty path no
    // file is tried, yet the line is still posted if a collector is set.
    if (!file_ && !failed_ && !path_.empty()) {
        // The folder is made only when missing: the first event may come in the middle of play.
        struct stat st {};
        if (!folder_.empty() && !(::stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            engine::MakeDirs(folder_);
        file_ = std::fopen(path_.c_str(), "a");
        if (!file_) {
            failed_ = true;
            engine::Log::Warning("ANALYTICS: [" + path_ + "] could not be opened, events are not written");
        }
    }
    if (file_) {
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        // Hands each line to the system at once, so a later crash of the program does not lose it
        // in the stdio buffer.
        std::fflush(file_);
    }
    // Fire and forget: the web worker keeps the request alive until it ends.
    if (!collectorUrl_.empty()) engine::WebRequest::Post(collectorUrl_, line);
}

FileMobileAnalyticsSink::FileMobileAnalyticsSink(std::string path, std::string collectorUrl)
    : writer_(std::move(path), std::move(collectorUrl)) {
    line_.reserve(kLineReserve);
}

// Replaces the value in place, so a property keeps its position in later records.
void FileMobileAnalyticsSink::SetUserProperty(const std::string& name, const std::string& value) {
    for (auto& [k, v] : userProperties_)
        if (k == name) {
            v = value;
            return;
        }
    userProperties_.emplace_back(name, value);
}

void FileMobileAnalyticsSink::LogEvent(const std::string& name, const AnalyticsParams& parameters) {
    // The stored properties count too: a single one beyond ASCII sends every event through the
    // library until it is replaced.
    if (Ascii(name) && Ascii(parameters) && Ascii(userProperties_)) {
        AppendHead(line_, name);
        line_ += ",\"params\":";
        AppendObject(line_, parameters);
        line_ += ",\"user\":";
        AppendObject(line_, userProperties_);
        line_ += '}';
        writer_.Write(line_);
        return;
    }
    nlohmann::ordered_json j;
    j["ts"] = static_cast<int64_t>(std::time(nullptr));
    j["event"] = name;
    j["params"] = ToObject(parameters);
    j["user"] = ToObject(userProperties_);
    writer_.Write(Dump(j));
}

FileEngineAnalyticsSink::FileEngineAnalyticsSink(std::string path, std::string collectorUrl)
    : writer_(std::move(path), std::move(collectorUrl)) {
    line_.reserve(kLineReserve);
}

void FileEngineAnalyticsSink::CustomEvent(const std::string& name, const AnalyticsParams& parameters) {
    if (Ascii(name) && Ascii(parameters)) {
        AppendHead(line_, name);
        line_ += ",\"params\":";
        AppendObject(line_, parameters);
        line_ += '}';
        writer_.Write(line_);
        return;
    }
    nlohmann::ordered_json j;
    j["ts"] = static_cast<int64_t>(std::time(nullptr));
    j["event"] = name;
    j["params"] = ToObject(parameters);
    writer_.Write(Dump(j));
}

FileAttributionSink::FileAttributionSink(std::string path, std::string collectorUrl)
    : writer_(std::move(path), std::move(collectorUrl)) {
    line_.reserve(kLineReserve);
    debugLine_.reserve(256);
}

void FileAttributionSink::Init(const std::string& developerKey, const std::string& applicationId,
                               bool debug) {
    applicationId_ = applicationId;
    debug_ = debug;
    // The key is only tested for being empty and is not stored. Until a call with a non-empty key,
    // TrackEvent drops its events without a message; a later call with an empty key stops them
    // again.
    initialised_ = !developerKey.empty();
    if (!initialised_)
        engine::Log::Warning("ATTRIBUTION: no developer key set, attribution events are dropped");
}

void FileAttributionSink::TrackEvent(const std::string& name, const AnalyticsParams& values) {
    if (!initialised_) return;
    if (debug_) {
        debugLine_.assign("ATTRIBUTION: event ").append(name);
        engine::Log::Debug(debugLine_);
    }
    // The application id is part of the line, so it must pass the check as well.
    if (Ascii(name) && Ascii(applicationId_) && Ascii(values)) {
        AppendTimestamp(line_);
        line_ += ",\"app_id\":";
        AppendString(line_, applicationId_);
        line_ += ",\"event\":";
        AppendString(line_, name);
        line_ += ",\"values\":";
        AppendObject(line_, values);
        line_ += '}';
        writer_.Write(line_);
        return;
    }
    nlohmann::ordered_json j;
    j["ts"] = static_cast<int64_t>(std::time(nullptr));
    j["app_id"] = applicationId_;
    j["event"] = name;
    j["values"] = ToObject(values);
    writer_.Write(Dump(j));
}
