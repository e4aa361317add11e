/*
 * Lays a straight row whose middle plates slide with one shared amplitude and duration. init draws
 * the amplitude and side, and the single buildChallenge loop serves both snakes through the
 * virtual buildPosition.
 */
#include "gameplay/Challenges/SnakePattern.h"

#include "framework/Math.h"

void ControllerChallenges::SnakePattern::init() {
    const int32_t d = DifficultInt();
    const int32_t a = Math::Random(d + 3, d + 4);
    distanceMoveX = attribute.distanceX * static_cast<float>(a);
    // Four plates leave at least two middle ones to slide.
    if (plates <= 3) plates = 4;
    dir = Math::Probably(50) ? -1 : 1;
}

engine::Vec3 ControllerChallenges::SnakePattern::buildPosition() {
    engine::Vec3& cursor = challengeStageData->position;
    cursor.x = lastX;
    return {cursor.x - 0.5f * distanceMoveX, cursor.y, cursor.z};
}

engine::Vec3 ControllerChallenges::DoubleSnakePattern::buildPosition() {
    // Flipped before the loop reads dir for the slide, so shift and amplitude of a plate use the
    // same side.
    dir = -dir;
    engine::Vec3& cursor = challengeStageData->position;
    cursor.x = lastX;
    return {cursor.x - 0.5f * distanceMoveX * static_cast<float>(dir), cursor.y, cursor.z};
}

const std::vector<PlatePosition>& ControllerChallenges::SnakePattern::buildChallenge() {
    if (!BeginBuild()) return platePositions;
    // Drawn once for the row: with equal durations, just the delays set the plates apart.
    const float duration = Math::Random(1.25f, 2.25f);
    for (int32_t i = 0; i < plates; ++i) {
        PlatePosition record = MakeRecord(buildPosition());
        record.duration = duration;
        // Plate 3 waits 1.5 s.
        record.delay = 0.5f * static_cast<float>(i);
        record.distanceMoveX = ClampX(distanceMoveX * static_cast<float>(dir), 0.5f);
        if (IsMiddle(i)) {
            AddDecoration(i, record);
            record.actionType = PlateActionType::MOVE;
        }
        Place(record);
    }
    return platePositions;
}
