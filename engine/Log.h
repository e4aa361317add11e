#pragma once
// Plain text log to stderr and to the profile's log file, plus the JSON trace stream on stdout.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Debug(std::string_view line);  // only with verbose logging on
    static void SetFile(const std::string& path);
    static void SetQuiet(bool quiet);  // stops the stderr copy
    static void SetVerbose(bool verbose);
    // Lines logged so far in this process (tests read them); kept up to a limit.
    static const std::vector<std::string>& Recent();
    static void ClearRecent();
    static bool Contains(std::string_view fragment);
};

// One JSON object per line on stdout: {"t":..,"frame":..,"event":..., ...}. Off unless enabled.
class Trace {
public:
    static void Enable(bool on);
    static bool Enabled();
    static void Event(std::string_view event, nlohmann::json fields = nlohmann::json::object());
    // Tests can collect events instead of printing them.
    static void SetSink(void (*sink)(const std::string& line));
};

}  // namespace engine
