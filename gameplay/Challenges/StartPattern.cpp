/*
 * Walks sideways by adding a random step to lastX for each plate, clamped to the track.
 */
#include "gameplay/Challenges/StartPattern.h"

#include "framework/Math.h"

void ControllerChallenges::StartPattern::init() {
    dir = lastX < 0 ? 1 : -1;
}

float ControllerChallenges::StartPattern::GetScale() {
    if (difficult == PatternDifficult::BEGIN) return Math::Random(0.5f, 1.0f);
    return Math::Random(1.0f, DifficultValue() + 1.0f);
}

engine::Vec3 ControllerChallenges::StartPattern::buildPosition() {
    engine::Vec3& cursor = challengeStageData->position;
    const float x = ClampX(lastX + GetScale() * static_cast<float>(dir) * attribute.distanceX);
    cursor.x = x;
    // Drawn for the next plate: the first one uses the direction from init, towards the far side.
    dir = Math::Probably(50) ? -1 : 1;
    lastX = x;
    return cursor;
}
