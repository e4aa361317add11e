#pragma once
// Each plate steps 0.4 to 2 units left or right of the last, turning back near the edges.
#include "gameplay/ControllerChallenges.h"

class ControllerChallenges::RandomPattern : public ChallengePattern {
public:
    engine::Vec3 buildPosition() override;
};
