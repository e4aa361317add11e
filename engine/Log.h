#pragma once
// Plain text log to stderr and to the profile's log file, plus the JSON trace stream on stdout.
// Every line is written with its control characters escaped (see Log::Escape), so text from
// outside (catalogue names, paths, server messages) can never start a line of its own.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    // Info and debug lines go to the log file only (and to stderr when verbose); notices,
    // warnings and errors also to stderr: what a player at the terminal needs to know.
    static void Info(std::string_view line);
    static void Notice(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Debug(std::string_view line);  // only with verbose logging on
    static void SetFile(const std::string& path);
    static void SetQuiet(bool quiet);      // stops the stderr copy
    static void SetVerbose(bool verbose);  // every line on stderr too, debug lines included
    // Lines logged so far in this process (tests read them); kept up to a limit.
    static const std::vector<std::string>& Recent();
    static void ClearRecent();
    static bool Contains(std::string_view fragment);
    // The text with C0/C1 control characters, DEL, line separators and bidirectional overrides
    // written as \n, \r, \t, \xNN or \uNNNN, and backslashes doubled; every other byte as is.
    static std::string Escape(std::string_view text);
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
