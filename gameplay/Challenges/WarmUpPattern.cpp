/*
 * Builds the start walk and lets chance decide which middle plates slide.
 */
#include "gameplay/Challenges/WarmUpPattern.h"

#include "framework/Math.h"

const std::vector<PlatePosition>& ControllerChallenges::WarmUpPattern::buildChallenge() {
    if (!BeginBuild()) return platePositions;
    const int32_t d = DifficultInt();
    for (int32_t i = 0; i < plates; ++i) {
        PlatePosition record = MakeRecord(buildPosition());
        if (IsMiddle(i)) {
            // 25 at BEGIN up to 40 at HARD. Plates that fail the roll keep the record's STATIC
            // action and zero slide values.
            if (Math::Probably(5 * d + 25)) {
                record.duration = Math::Random(1.5f, 2.5f);
                record.delay = Math::Random(0.2f, 0.5f);
                const int32_t t = Math::Random(d + 2, d + 3);
                record.distanceMoveX = ClampX(attribute.distanceX * static_cast<float>(t));
                record.actionType = PlateActionType::MOVE;
            }
            // Independent of the slide, so a moving plate can carry a spike, coin or point as
            // well.
            AddDecoration(i, record);
        }
        Place(record);
    }
    return platePositions;
}
