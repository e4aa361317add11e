#pragma once
// The start walk with every middle plate sliding sideways; each plate is shifted back by half
// the slide of the plate before, so the slides stay centred on the walk.
#include "gameplay/Challenges/StartPattern.h"

class ControllerChallenges::MovingPattern : public ControllerChallenges::StartPattern {
public:
    float distanceMoveX = 0;  // slide amplitude of the last plate placed (snakes: of the pattern)

    const std::vector<PlatePosition>& buildChallenge() override;
    engine::Vec3 buildPosition() override;
};
