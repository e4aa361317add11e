#pragma once
// Steps climbing to one side, jumping back to where the pattern began every `length` plates.
// The zigzag keeps climbing but turns round after `length` + 1 plates instead.
#include "gameplay/ControllerChallenges.h"

class ControllerChallenges::StairPattern : public ChallengePattern {
public:
    int32_t counter = 0;
    int32_t length = 0;
    float firstX = 0;

    void init() override;
    float GetScale() override;  // 2, 2, 4, 4 by difficulty
    engine::Vec3 buildPosition() override;
};

class ControllerChallenges::ZigZagPattern : public ControllerChallenges::StairPattern {
public:
    void init() override;
    float GetScale() override;  // 2, 2, 3, 3 by difficulty
    engine::Vec3 buildPosition() override;
};
