/*
 * Reads stored reward times, schedule positions and durations, and replaces values that cannot be
 * right. Each reader first drops a value held as text, then checks the number against its limits,
 * writes a corrected one back and warns through ReportOnce. No reader calls Storage::Save, so
 * flushing a correction is left to the caller.
 */
#include "economy/RewardStamps.h"

#include <limits>
#include <set>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "framework/Storage.h"
#include "framework/Times.h"

namespace {
std::set<std::string>& Reported() {
    static std::set<std::string> keys;
    return keys;
}

// Once per key and kind of fault: a save can be wrong in more than one way.
void ReportOnce(const std::string& key, const std::string& what) {
    // Eight characters are enough to part the kinds: text gives "holds te", a stamp in the future
    // starts with "lies ".
    if (!Reported().insert(key + what.substr(0, 8)).second) return;
    engine::Log::Warning("REWARDS: [" + key + "] " + what);
}

// A value stored as text is no stamp; drop it so the integer we write is the one read.
bool DropText(const std::string& key) {
    constexpr int32_t kNone = std::numeric_limits<int32_t>::min();
    // An existing key that still yields the default, the int32_t minimum, is taken to hold text.
    if (!engine::Prefs::HasKey(key) || engine::Prefs::GetInt(key, kNone) != kNone) return false;
    ReportOnce(key, "holds text, not a number; using the first-start value");
    engine::Prefs::DeleteKey(key);
    return true;
}
}  // namespace

int32_t RewardStamps::Stamp(const std::string& key, int32_t maxAhead) {
    if (DropText(key)) return 0;
    const int32_t value = Storage::GetInt(key);
    // The 64-bit sum cannot overflow. The casts below lose nothing, as latest is then smaller than
    // an int32_t value.
    const int64_t latest = static_cast<int64_t>(Times::Now()) + maxAhead;
    if (value > latest) {
        ReportOnce(key, "lies " + std::to_string(value - latest) +
                            " s in the future (the clock went back); the wait resumes from now");
        Storage::SetInt(key, static_cast<int32_t>(latest));
        return static_cast<int32_t>(latest);
    }
    return value;
}

int32_t RewardStamps::Index(const std::string& key, int32_t min, int32_t max, int32_t fallback) {
    if (DropText(key)) return fallback;
    const int32_t value = Storage::GetInt(key);
    if (value >= min && value <= max) return value;
    ReportOnce(key, "holds " + std::to_string(value) + ", outside " + std::to_string(min) + ".." +
                        std::to_string(max) + "; using " + std::to_string(fallback));
    Storage::SetInt(key, fallback);
    return fallback;
}

int32_t RewardStamps::Seconds(const std::string& key, int32_t max) {
    if (DropText(key)) return 0;
    const int32_t value = Storage::GetInt(key);
    if (value >= 0 && value <= max) return value;
    // With max 3600, a stored -5 becomes 0 and 5000 becomes 3600.
    const int32_t fixed = value < 0 ? 0 : max;
    ReportOnce(key, "holds " + std::to_string(value) + " s, outside 0.." + std::to_string(max) + "; using " +
                        std::to_string(fixed));
    Storage::SetInt(key, fixed);
    return fixed;
}

void RewardStamps::ResetLog() {
    Reported().clear();
}
