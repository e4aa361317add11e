/*
 * Places plates at a lateral target drawn one call earlier and gives the middle ones a sideways
 * slide. buildPosition and buildChallenge share distanceMoveX, so the order inside the loop
 * matters.
 */
#include "gameplay/Challenges/MovingPattern.h"

#include "framework/Math.h"

engine::Vec3 ControllerChallenges::MovingPattern::buildPosition() {
    engine::Vec3& cursor = challengeStageData->position;
    cursor.x = ClampX(lastX);
    // The target is measured from the centre line, not from the last plate, and takes effect at
    // the next call.
    lastX = GetScale() * static_cast<float>(dir) * attribute.distanceX;
    dir = Math::Probably(50) ? -1 : 1;
    return {cursor.x - 0.5f * distanceMoveX, cursor.y, cursor.z};
}

const std::vector<PlatePosition>& ControllerChallenges::MovingPattern::buildChallenge() {
    if (!BeginBuild()) return platePositions;
    const int32_t d = DifficultInt();
    for (int32_t i = 0; i < plates; ++i) {
        PlatePosition record = MakeRecord(buildPosition());
        record.duration = Math::Random(1.5f, 2.5f);
        record.delay = Math::Random(0.2f, 0.5f);
        const int32_t h = Math::Random(d + 2, d + 3);
        // Set after buildPosition, so this amplitude shifts the plate that follows.
        distanceMoveX = attribute.distanceX * static_cast<float>(h);
        record.distanceMoveX = ClampX(distanceMoveX, 0.5f);
        if (IsMiddle(i)) {
            AddDecoration(i, record);
            record.actionType = PlateActionType::MOVE;
        }
        Place(record);
    }
    return platePositions;
}
