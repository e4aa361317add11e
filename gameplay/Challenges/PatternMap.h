#pragma once
// The pattern pools a stage draws from, by the pattern's role in a group.
#include <array>

#include "gameplay/ChallengeTypes.h"

struct PatternMap {
    static constexpr std::array<Pattern, 1> begin{Pattern::START};
    static constexpr std::array<Pattern, 3> easy{Pattern::STAIR, Pattern::STRETCH, Pattern::ZIGZAG};
    static constexpr std::array<Pattern, 3> medium{Pattern::WARMUP, Pattern::SWITCH, Pattern::SNACKE};
    static constexpr std::array<Pattern, 3> hard{Pattern::MOVING, Pattern::STRESS, Pattern::DOUBLE_SNACKE};
};
