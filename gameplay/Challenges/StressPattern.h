#pragma once
// The start walk with a spike on every middle plate.
#include "gameplay/Challenges/StartPattern.h"

class ControllerChallenges::StressPattern : public ControllerChallenges::StartPattern {
public:
    const std::vector<PlatePosition>& buildChallenge() override;
};
