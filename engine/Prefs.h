#pragma once
// The preference store: 32-bit integers by text key, kept in SQLite (WAL). Reads come from
// memory; setters mark keys dirty; Save() writes every dirty key in one transaction, so a crash
// leaves the file as it was before or after a save. A damaged file is set aside and the store
// starts fresh.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;

namespace engine {

class Prefs {
public:
    // Opens (or creates) the store at `path`; an empty path keeps everything in memory.
    static bool Open(const std::string& path);
    static void Close();
    static bool IsOpen();
    static const std::string& Path();

    static bool HasKey(const std::string& key);
    static int32_t GetInt(const std::string& key, int32_t fallback = 0);
    static void SetInt(const std::string& key, int32_t value);
    // Text values share the store (the encrypted layer keeps its cipher texts here).
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();  // false when the write failed (logged)
    static size_t DirtyCount();
    static const std::unordered_map<std::string, int32_t>& All();
    static const std::unordered_map<std::string, std::string>& AllTexts();
    // The open database (null when the store runs from memory), for tables of their own that
    // other parts keep beside the preferences (the local leaderboard).
    static sqlite3* Database();
};

}  // namespace engine
