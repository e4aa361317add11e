#pragma once
// Random walk: each plate steps one scaled unit left or right of the last, within the track.
// Base of the warm-up, stress and moving patterns.
#include "gameplay/ControllerChallenges.h"

class ControllerChallenges::StartPattern : public ChallengePattern {
public:
    void init() override;
    // BEGIN: [0.5, 1]; otherwise [1, difficult + 1]; drawn anew at every call.
    float GetScale() override;
    engine::Vec3 buildPosition() override;
};
