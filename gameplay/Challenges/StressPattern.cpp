#include "gameplay/Challenges/StressPattern.h"

const std::vector<PlatePosition>& ControllerChallenges::StressPattern::buildChallenge() {
    if (!BeginBuild()) return platePositions;
    for (int32_t i = 0; i < plates; ++i) {
        PlatePosition record = MakeRecord(buildPosition());
        if (IsMiddle(i)) {
            // Decorating first keeps the point counters and the draws in step with other patterns.
            AddDecoration(i, record);
            record.decorationType = DecorationType::SPIKE;
        }
        Place(record);
    }
    return platePositions;
}
