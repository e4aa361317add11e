/*
 * Maps a counter type to its preference key and reads, raises or overwrites the integer under it,
 * saving after each write.
 */
#include "platform/TrackCounter.h"

#include <array>
#include <string>

#include "engine/Prefs.h"

namespace {
// Indexed by the value of CountType, so the order must match the enum. The text is also part of
// the stored key: renaming an entry leaves its old count behind and the counter starts again from
// 0.
constexpr std::array<std::string_view, 15> kNames = {"pro_bad_imp",   "pro_bad_click",  "pro_fad_imp",
                                                     "pro_fad_click", "pro_fad_finish", "pro_rad_imp",
                                                     "pro_rad_click", "pro_rad_finish", "pro_song_start",
                                                     "pro_song_end",  "session",        "song_buy",
                                                     "lvl",           "skill",          "game"};
}  // namespace

std::string_view TrackCounter::Name(CountType type) {
    auto i = static_cast<size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::string TrackCounter::BuildKey(CountType type) {
    return Key(type);
}

const std::string& TrackCounter::Key(CountType type) {
    // Made once: every analytics event reads a dozen counters for its user properties, and most
    // keys are past the short-string size.
    static const std::array<std::string, kNames.size() + 1> keys = [] {
        std::array<std::string, kNames.size() + 1> k;
        for (size_t i = 0; i < kNames.size(); ++i) k[i] = "tr." + std::string(kNames[i]);
        // The extra last slot serves values outside the table. A negative type turns into a huge
        // size_t, fails the bound check and ends up here, just like one that is too large.
        k[kNames.size()] = "tr.";
        return k;
    }();
    const auto i = static_cast<size_t>(type);
    return keys[i < kNames.size() ? i : kNames.size()];
}

int32_t TrackCounter::OnCounter(CountType type) {
    const std::string& key = Key(type);
    // A counter never written reads as 0, so its first call stores and returns 1.
    int32_t value = engine::Prefs::GetInt(key, 0) + 1;
    engine::Prefs::SetInt(key, value);
    engine::Prefs::Save();
    return value;
}

int32_t TrackCounter::GetCounter(CountType type) {
    return engine::Prefs::GetInt(Key(type), 0);
}

void TrackCounter::UpdateCounter(CountType type, int32_t value) {
    engine::Prefs::SetInt(Key(type), value);
    engine::Prefs::Save();
}
