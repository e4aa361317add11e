#pragma once
// A straight row whose middle plates slide together with growing delays, so the row moves as a
// wave. The double snake alternates the side of every plate, so neighbours slide against each
// other.
#include "gameplay/Challenges/MovingPattern.h"

class ControllerChallenges::SnakePattern : public ControllerChallenges::MovingPattern {
public:
    void init() override;
    const std::vector<PlatePosition>& buildChallenge() override;
    engine::Vec3 buildPosition() override;
};

class ControllerChallenges::DoubleSnakePattern : public ControllerChallenges::SnakePattern {
public:
    engine::Vec3 buildPosition() override;
};
