/*
 * Moves the cursor sideways by a random step per plate, turning inward near an edge.
 */
#include "gameplay/Challenges/RandomPattern.h"

#include "framework/Math.h"

engine::Vec3 ControllerChallenges::RandomPattern::buildPosition() {
    engine::Vec3& cursor = challengeStageData->position;
    const float r = Math::Random(0.2f, 0.5f);
    const int32_t a = Math::Random(2, 4);
    const float step = r * attribute.scale.x * static_cast<float>(a);
    const bool left = Math::Probably(50);
    const float half = attribute.space.x;
    float x;
    // With half 3 and step 1, a cursor below -2 goes right and one above 2 goes left; between them
    // the side is random.
    if (cursor.x < step - half)
        x = cursor.x + step;
    else if (cursor.x > half - step)
        x = cursor.x - step;
    else
        x = ClampX(cursor.x + step * (left ? -1.0f : 1.0f));
    cursor.x = x;
    return cursor;
}
