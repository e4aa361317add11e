#pragma once
// Lifetime analytics counters, persisted as integers under "tr." + counter name.
#include <cstdint>
#include <string>
#include <string_view>

class TrackCounter {
public:
    enum class CountType : int32_t {
        pro_bad_imp = 0,
        pro_bad_click = 1,
        pro_fad_imp = 2,
        pro_fad_click = 3,
        pro_fad_finish = 4,
        pro_rad_imp = 5,
        pro_rad_click = 6,
        pro_rad_finish = 7,
        pro_song_start = 8,
        pro_song_end = 9,
        session = 10,
        song_buy = 11,
        lvl = 12,
        skill = 13,
        game = 14
    };

    static std::string_view Name(CountType type);
    static std::string BuildKey(CountType type);
    static const std::string& Key(CountType type);  // the same, made once per type
    // Adds one, stores and saves; returns the new value.
    static int32_t OnCounter(CountType type);
    static int32_t GetCounter(CountType type);                 // 0 when never written
    static void UpdateCounter(CountType type, int32_t value);  // stores and saves
};
