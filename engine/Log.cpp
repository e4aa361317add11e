#include "engine/Log.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/Clock.h"

namespace engine {

namespace {

constexpr size_t kRecentLimit = 2000;
constexpr size_t kRecentBytes = 256 * 1024;       // the kept lines' text
constexpr size_t kRecentLine = kRecentBytes / 8;  // a longer line is kept cut short

struct LogState {
    std::mutex mutex;  // the web worker and the remote config fetch log from their threads
    // The newest lines: their text in a ring of bytes and their places in a ring of records, both
    // made once, so keeping a line never allocates.
    struct Kept {
        uint32_t offset, size;
    };
    std::vector<char> text = std::vector<char>(kRecentBytes);
    std::vector<Kept> lines = std::vector<Kept>(kRecentLimit);
    size_t first = 0, count = 0, head = 0;  // oldest record, records kept, next byte to write
    std::vector<std::string> snapshot;      // what Recent() hands out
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

// True when the text holds nothing Escape would change, so the common line is copied only once.
bool IsPlain(std::string_view text) {
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '\\' || c == 0xc2 || c == 0xe2) return false;
    }
    return true;
}

void DropOldest(LogState& s) {
    s.first = (s.first + 1) % kRecentLimit;
    --s.count;
}

// Lines are written one after another and the ring starts again from the front when the next
// does not fit, so the lines a new one overwrites are always the oldest ones.
void Keep(LogState& s, std::string_view line) {
    const size_t n = std::min(line.size(), kRecentLine);
    if (s.head + n > kRecentBytes) {
        while (s.count > 0 && s.lines[s.first].offset >= s.head) DropOldest(s);  // the tail of the last lap
        s.head = 0;
    }
    while (s.count > 0) {
        const LogState::Kept& old = s.lines[s.first];
        const bool overwritten =
            old.offset < s.head + n && old.offset + std::max<size_t>(old.size, 1) > s.head;
        if (!overwritten && s.count < kRecentLimit) break;
        DropOldest(s);
    }
    std::copy_n(line.data(), n, s.text.data() + s.head);
    s.lines[(s.first + s.count) % kRecentLimit] = {static_cast<uint32_t>(s.head), static_cast<uint32_t>(n)};
    ++s.count;
    s.head += n;
}

template <class F>
void EachKept(const LogState& s, F&& f) {
    for (size_t i = 0; i < s.count; ++i) {
        const LogState::Kept& k = s.lines[(s.first + i) % kRecentLimit];
        f(std::string_view(s.text.data() + k.offset, k.size));
    }
}

void Write(char level, std::string_view raw) {
    const std::string escaped = IsPlain(raw) ? std::string() : Log::Escape(raw);
    const std::string_view line = escaped.empty() ? raw : std::string_view(escaped);
    auto& s = L();
    std::lock_guard<std::mutex> lock(s.mutex);
    Keep(s, line);
    // The terminal gets what a player needs: warnings, errors and notices; the rest goes to the
    // file, and to the terminal too when verbose.
    const bool toTerminal = level == 'W' || level == 'E' || level == 'N' || s.verbose;
    if (!s.quiet && toTerminal) {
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

std::string Log::Escape(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = [&](size_t k) {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        };
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == 0xc2 && next(1) >= 0x80 && next(1) <= 0x9f) {
            // C1 controls (U+0080..U+009F), NEL among them.
            out += "\\u00";
            out += kHex[next(1) >> 4];
            out += kHex[next(1) & 15];
            ++i;
        } else if (c == 0xe2 && ((next(1) == 0x80 && next(2) >= 0xa8 && next(2) <= 0xae) ||
                                 (next(1) == 0x81 && next(2) >= 0xa6 && next(2) <= 0xa9))) {
            // U+2028/2029 separators, U+202A..202E and U+2066..2069 bidirectional controls.
            const unsigned code = 0x2000u | ((next(1) & 0x0fu) << 6) | (next(2) & 0x3fu);
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 15];
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void Log::Info(std::string_view line) {
    Write('I', line);
}
void Log::Notice(std::string_view line) {
    Write('N', line);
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
    auto& s = L();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.snapshot.clear();
    EachKept(s, [&](std::string_view line) { s.snapshot.emplace_back(line); });
    return s.snapshot;
}

void Log::ClearRecent() {
    auto& s = L();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.first = s.count = s.head = 0;
}

bool Log::Contains(std::string_view fragment) {
    auto& s = L();
    std::lock_guard<std::mutex> lock(s.mutex);
    bool found = false;
    EachKept(s,
             [&](std::string_view line) { found = found || line.find(fragment) != std::string_view::npos; });
    return found;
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
