/*
 * Builds a run of plates on the stage's cursor: buildPosition picks the centre, MakeRecord fills
 * the record, AddDecoration may mark a middle plate, and Place stores it and moves on. Derived
 * patterns swap the lateral rule or the loop but keep using MakeRecord and Place, so index and z
 * run on from one pattern to the next. BeginBuild must succeed first, because those steps
 * dereference the stage pointer.
 */
#include "gameplay/Challenges/ChallengePattern.h"

#include <cstdio>

#include "engine/Log.h"
#include "framework/Math.h"
#include "gameplay/Challenges/ChallengeStageData.h"

const char* PatternDifficultName(PatternDifficult difficult) {
    switch (difficult) {
        case PatternDifficult::BEGIN:
            return "BEGIN";
        case PatternDifficult::EASY:
            return "EASY";
        case PatternDifficult::MIDIUM:
            return "MIDIUM";
        case PatternDifficult::HARD:
            return "HARD";
    }
    return "UNKNOWN";
}

namespace {
std::string FormatFloat(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}
}  // namespace

void ChallengePattern::AddDecoration(int32_t /*i*/, PlatePosition& record) {
    const int32_t n = static_cast<int32_t>(platePositions.size());
    // n counts the plates already placed, as a record is decorated before Place; a point run can
    // start from the fourth plate on.
    if (!hasPoint && n >= 3) {
        hasPoint = Math::Probably(50);
        if (hasPoint) pointLength = Math::Random(2, n);
    }
    if (hasPoint) {
        ++pointCounter;
        // The plate that takes the counter past the length still gets its point: a first run with
        // length 3 gives 4 points.
        if (pointCounter > pointLength) hasPoint = false;
        record.decorationType = DecorationType::POINT;
        return;
    }
    const int32_t stage = challengeStageData ? challengeStageData->stage : 0;
    // Stage 40 on MIDIUM: 40 / 5 = 8 is raised to 20, then 10 and 5 are added, giving 35.
    const int32_t spikeChance = Math::Range(stage / 5, 20, 50) + 5 * DifficultInt() + 5;
    if (Math::Probably(spikeChance)) {
        record.decorationType = DecorationType::SPIKE;
    } else if (Math::Probably(40)) {
        record.decorationType = DecorationType::COIN;
    }
}

std::vector<std::string> ChallengePattern::BuildDes() const {
    return {std::string("difficult:") + PatternDifficultName(difficult),
            "X:" + FormatFloat(attribute.distanceX), "Z:" + FormatFloat(attribute.distanceZ)};
}

bool ChallengePattern::BeginBuild() {
    if (challengeStageData) {
        platePositions.reserve(platePositions.size() + static_cast<size_t>(plates > 0 ? plates : 0));
        return true;
    }
    engine::Log::Warning("CHALLENGES: pattern built without a stage, no plates placed");
    return false;
}

const std::vector<PlatePosition>& ChallengePattern::buildChallenge() {
    if (!BeginBuild()) return platePositions;
    for (int32_t i = 0; i < plates; ++i) {
        PlatePosition record = MakeRecord(buildPosition());
        if (IsMiddle(i)) AddDecoration(i, record);
        Place(record);
    }
    return platePositions;
}

engine::Vec3 ChallengePattern::buildPosition() {
    return challengeStageData->position;
}

PlatePosition ChallengePattern::MakeRecord(engine::Vec3 p) const {
    PlatePosition record;
    record.position = p;
    record.index = challengeStageData->indexCounter;
    record.distance = attribute.distanceZ * attribute.space.z;
    record.pattern = const_cast<ChallengePattern*>(this);
    return record;
}

void ChallengePattern::Place(const PlatePosition& record) {
    platePositions.push_back(record);
    // scale.z stretches the cursor's step but is not part of record.distance, so the two differ
    // when it is not 1.
    challengeStageData->position.z += record.distance * attribute.scale.z;
    challengeStageData->indexCounter += 1;
}

float ChallengePattern::ClampX(float x, float fraction) const {
    const float half = attribute.space.x * fraction;
    return Math::Range(x, -half, half);
}
