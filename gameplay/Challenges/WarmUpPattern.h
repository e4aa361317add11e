#pragma once
// The start walk with some middle plates sliding sideways.
#include "gameplay/Challenges/StartPattern.h"

class ControllerChallenges::WarmUpPattern : public ControllerChallenges::StartPattern {
public:
    const std::vector<PlatePosition>& buildChallenge() override;
};
