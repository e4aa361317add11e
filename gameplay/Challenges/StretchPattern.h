#pragma once
// Plates alternating between the two sides at +/- scale units, starting in the middle.
#include "gameplay/ControllerChallenges.h"

class ControllerChallenges::StretchPattern : public ChallengePattern {
public:
    void init() override;
    float GetScale() override;  // 2.0, 2.5, 3.0, 3.5 by difficulty
    engine::Vec3 buildPosition() override;
};
