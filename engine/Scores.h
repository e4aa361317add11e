#pragma once
// The local leaderboard: every reported score with the time it was reported, in a table of its
// own inside the preference store's database (in memory when the store has no file). One
// transaction per report. A table with another shape, or one that reads as damaged, is renamed
// aside with a log line and a fresh one is made; nothing here is fatal.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Scores {
public:
    struct Entry {
        int64_t value = 0;
        int64_t stamp = 0;  // local seconds since 1970
    };
    static constexpr const char* kTable = "leaderboard";
    static constexpr int kKeep = 100;  // rows kept per board; the lowest go first

    // False (logged) when the score is out of range or the write failed.
    static bool Report(const std::string& board, int64_t value, int64_t stamp);
    // The best `limit` scores of a board, highest first (earlier first among equals).
    static std::vector<Entry> Top(const std::string& board, int limit = 10);
    // Drops the in-memory fallback (tests).
    static void Reset();
};

}  // namespace engine
