#pragma once
// The preference store: 32-bit integers by text key, kept in SQLite (WAL). Reads come from
// memory; setters mark keys dirty; Save() writes every dirty key in one transaction, so a crash
// leaves the file as it was before or after a save. A damaged file is set aside and the store
// starts fresh. Keys and their entries live in storage reserved when the store opens, so a key
// written for the first time makes no heap block until that reserve is used up.
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;

namespace engine {

class Prefs {
public:
    // Looked up by any text without making a key first.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
    };
    using Key = std::pmr::string;
    template <typename Value>
    using Map = std::pmr::unordered_map<Key, Value, KeyHash, KeyEqual>;

    // Opens (or creates) the store at `path`; an empty path keeps everything in memory.
    static bool Open(const std::string& path);
    static void Close();
    static bool IsOpen();
    static const std::string& Path();

    static bool HasKey(std::string_view key);
    static int32_t GetInt(std::string_view key, int32_t fallback = 0);
    static void SetInt(std::string_view key, int32_t value);
    // Text values share the store (the encrypted layer keeps its cipher texts here).
    static std::string GetString(std::string_view key, const std::string& fallback = "");
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();  // false when the write failed (logged)
    static size_t DirtyCount();
    static const Map<int32_t>& All();
    static const Map<Key>& AllTexts();
    // The open database (null when the store runs from memory), for tables of their own that
    // other parts keep beside the preferences (the local leaderboard).
    static sqlite3* Database();
};

}  // namespace engine
