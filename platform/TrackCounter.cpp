#include "platform/TrackCounter.h"

#include <array>

#include "engine/Prefs.h"

namespace {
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
    return "tr." + std::string(Name(type));
}

int32_t TrackCounter::OnCounter(CountType type) {
    std::string key = BuildKey(type);
    int32_t value = engine::Prefs::GetInt(key, 0) + 1;
    engine::Prefs::SetInt(key, value);
    engine::Prefs::Save();
    return value;
}

int32_t TrackCounter::GetCounter(CountType type) {
    return engine::Prefs::GetInt(BuildKey(type), 0);
}

void TrackCounter::UpdateCounter(CountType type, int32_t value) {
    engine::Prefs::SetInt(BuildKey(type), value);
    engine::Prefs::Save();
}
