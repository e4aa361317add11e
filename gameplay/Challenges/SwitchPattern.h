#pragma once
// Runs of `length` plates on one side, then on the other; at least three runs.
#include "gameplay/ControllerChallenges.h"

class ControllerChallenges::SwitchPattern : public ChallengePattern {
public:
    int32_t counter = 0;
    int32_t length = 0;

    void init() override;
    float GetScale() override;  // 2.0, 2.5, 3.0, 3.5 by difficulty
    engine::Vec3 buildPosition() override;

    static float ScaleFor(PatternDifficult difficult);  // shared with the stretch pattern
};
