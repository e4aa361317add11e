/*
 * Steps plates sideways by a fixed amount, accumulating in lastX. The stair returns to firstX
 * after a run, while the zigzag reverses dir; both rely on init for the run length and first
 * direction.
 */
#include "gameplay/Challenges/StairPattern.h"

#include "framework/Math.h"

namespace {
float ByDifficult(PatternDifficult difficult, float begin, float easy, float medium, float hard) {
    switch (difficult) {
        case PatternDifficult::BEGIN:
            return begin;
        case PatternDifficult::EASY:
            return easy;
        case PatternDifficult::MIDIUM:
            return medium;
        case PatternDifficult::HARD:
            return hard;
    }
    return begin;
}
}  // namespace

void ControllerChallenges::StairPattern::init() {
    firstX = lastX;
    // Heads for the far side of the track; a start at 0 goes left.
    dir = lastX < 0 ? 1 : -1;
    length = Math::Random(2, 4);
    counter = 0;
}

float ControllerChallenges::StairPattern::GetScale() {
    return ByDifficult(difficult, 2, 2, 4, 4);
}

engine::Vec3 ControllerChallenges::StairPattern::buildPosition() {
    engine::Vec3& cursor = challengeStageData->position;
    ++counter;
    // The plate that resets also takes a step, so it lands one step from firstX. With length 3 the
    // first run has 2 plates and later runs have 3.
    if (counter >= length) {
        counter = 0;
        lastX = firstX;
    }
    const float x = ClampX(lastX + GetScale() * static_cast<float>(dir) * attribute.distanceX);
    cursor.x = x;
    lastX = x;
    return cursor;
}

void ControllerChallenges::ZigZagPattern::init() {
    StairPattern::init();
    dir = lastX < 0 ? 1 : -1;
}

float ControllerChallenges::ZigZagPattern::GetScale() {
    return ByDifficult(difficult, 2, 2, 3, 3);
}

engine::Vec3 ControllerChallenges::ZigZagPattern::buildPosition() {
    engine::Vec3& cursor = challengeStageData->position;
    ++counter;
    // With length 2 the first run has 2 plates; each later one has 3, as the turning plate leaves
    // the counter at 0.
    if (counter > length) {
        dir = -dir;
        counter = 0;
    }
    const float x = ClampX(lastX + GetScale() * static_cast<float>(dir) * attribute.distanceX);
    cursor.x = x;
    lastX = x;
    return cursor;
}
