#pragma once
// The `reward` trace event: what a timed reward, the wheel or a mission handed out.
#include <cstdint>

#include "engine/Log.h"

namespace RewardTrace {

// kind: "wheel", "present", "promotion" or "mission".
inline void Amount(const char* kind, int32_t amount) {
    if (engine::Trace::Enabled()) engine::Trace::Event("reward", {{"kind", kind}, {"amount", amount}});
}
// A store item: its type name ("BALL", "PLATE") and index.
inline void Item(const char* kind, const char* type, int32_t index) {
    if (engine::Trace::Enabled())
        engine::Trace::Event("reward", {{"kind", kind}, {"type", type}, {"index", index}});
}

}  // namespace RewardTrace
