/*
 * Places runs of plates on alternating sides, with lastX holding the target for the next plate and
 * the counter deciding when the side flips.
 */
#include "gameplay/Challenges/SwitchPattern.h"

#include "framework/Math.h"

float ControllerChallenges::SwitchPattern::ScaleFor(PatternDifficult difficult) {
    switch (difficult) {
        case PatternDifficult::BEGIN:
            return 2.0f;
        case PatternDifficult::EASY:
            return 2.5f;
        case PatternDifficult::MIDIUM:
            return 3.0f;
        case PatternDifficult::HARD:
            return 3.5f;
    }
    return 2.0f;
}

void ControllerChallenges::SwitchPattern::init() {
    dir = lastX > 0 ? -1 : 1;
    length = Math::Random(2, 4);
    // Room for three runs: length 4 raises a shorter pattern to 12 plates.
    if (plates < 3 * length) plates = 3 * length;
}

float ControllerChallenges::SwitchPattern::GetScale() {
    return ScaleFor(difficult);
}

engine::Vec3 ControllerChallenges::SwitchPattern::buildPosition() {
    engine::Vec3& cursor = challengeStageData->position;
    ++counter;
    // The flip shows one plate later, through lastX. With length 3 and target s the plates go 0,
    // s, s, -s, -s, -s, s.
    if (counter >= length) {
        dir = -dir;
        counter = 0;
    }
    cursor.x = ClampX(lastX);
    lastX = GetScale() * static_cast<float>(dir) * attribute.distanceX;
    return cursor;
}
