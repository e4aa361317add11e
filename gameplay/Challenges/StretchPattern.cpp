/*
 * Alternates plates between two sides by keeping the next target in lastX.
 */
#include "gameplay/Challenges/StretchPattern.h"

#include "gameplay/Challenges/SwitchPattern.h"

void ControllerChallenges::StretchPattern::init() {
    dir = lastX < 0 ? 1 : -1;
    if (plates <= 3) plates = 4;
}

float ControllerChallenges::StretchPattern::GetScale() {
    return SwitchPattern::ScaleFor(difficult);
}

engine::Vec3 ControllerChallenges::StretchPattern::buildPosition() {
    engine::Vec3& cursor = challengeStageData->position;
    // Uses the target set by the previous call: at BEGIN with distanceX 1 the plates go 0, 2, -2,
    // 2.
    cursor.x = ClampX(lastX);
    lastX = GetScale() * static_cast<float>(-dir) * attribute.distanceX;
    dir = -dir;
    return cursor;
}
