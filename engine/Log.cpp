#include "engine/Log.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/Clock.h"

namespace engine {

namespace {

constexpr size_t kRecentLimit = 2000;
constexpr size_t kRecentTrim = 500;  // dropped at once, so trimming is rare

struct LogState {
    std::mutex mutex;  // the web worker and the remote config fetch log from their threads
    std::vector<std::string> recent;
    FILE* file = nullptr;
    std::string filePath;
    bool quiet = false;
    bool verbose = false;
    bool traceOn = false;
    void (*sink)(const std::string&) = nullptr;
};

LogState& L() {
    static LogState* state = new LogState();  // never destroyed: lines may be logged during exit
    return *state;
}

void Write(char level, std::string_view line) {
    auto& s = L();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.recent.size() >= kRecentLimit) s.recent.erase(s.recent.begin(), s.recent.begin() + kRecentTrim);
    s.recent.emplace_back(line);
    if (!s.quiet) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        std::tm local{};
        time_t secs = tv.tv_sec;
        localtime_r(&secs, &local);
        char stamp[96];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d %c ", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                      static_cast<int>(tv.tv_usec / 1000), level);
        std::fputs(stamp, s.file);
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);  // a crash must not eat the lines that explain it
    }
}

std::string Dump(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void Log::Info(std::string_view line) {
    Write('I', line);
}
void Log::Warning(std::string_view line) {
    Write('W', line);
}
void Log::Error(std::string_view line) {
    Write('E', line);
}
void Log::Debug(std::string_view line) {
    bool verbose;
    {
        std::lock_guard<std::mutex> lock(L().mutex);
        verbose = L().verbose;
    }
    if (verbose) Write('D', line);
}

void Log::SetFile(const std::string& path) {
    auto& s = L();
    std::string failed;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.file) std::fclose(s.file);
        s.file = nullptr;
        s.filePath = path;
        if (!path.empty()) {
            s.file = std::fopen(path.c_str(), "a");
            if (!s.file) failed = path;
        }
    }
    if (!failed.empty())
        Warning("LOG: [" + failed + "] cannot be opened for writing; logging to stderr only");
}

void Log::SetQuiet(bool quiet) {
    std::lock_guard<std::mutex> lock(L().mutex);
    L().quiet = quiet;
}

void Log::SetVerbose(bool verbose) {
    std::lock_guard<std::mutex> lock(L().mutex);
    L().verbose = verbose;
}

const std::vector<std::string>& Log::Recent() {
    return L().recent;
}

void Log::ClearRecent() {
    std::lock_guard<std::mutex> lock(L().mutex);
    L().recent.clear();
}

bool Log::Contains(std::string_view fragment) {
    std::lock_guard<std::mutex> lock(L().mutex);
    for (const auto& line : L().recent)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

void Trace::Enable(bool on) {
    std::lock_guard<std::mutex> lock(L().mutex);
    L().traceOn = on;
}

bool Trace::Enabled() {
    std::lock_guard<std::mutex> lock(L().mutex);
    return L().traceOn;
}

void Trace::Event(std::string_view event, nlohmann::json fields) {
    auto& s = L();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.traceOn) return;
    }
    // Built by hand so "t", "frame" and "event" always lead, in that order.
    std::string line = "{\"t\":";
    line += nlohmann::json(Clock::time).dump();
    line += ",\"frame\":";
    line += std::to_string(Clock::frameCount);
    line += ",\"event\":";
    line += Dump(std::string(event));
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it.key() == "t" || it.key() == "frame" || it.key() == "event") continue;
            line += ',';
            line += Dump(it.key());
            line += ':';
            line += Dump(it.value());
        }
    } else if (!fields.is_null()) {
        line += ",\"value\":";
        line += Dump(fields);
    }
    line += '}';
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sink) {
        s.sink(line);
    } else {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void Trace::SetSink(void (*sink)(const std::string& line)) {
    std::lock_guard<std::mutex> lock(L().mutex);
    L().sink = sink;
}

}  // namespace engine
