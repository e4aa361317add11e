/*
 * Builds a level by running its patterns one after another over a shared cursor and gathering
 * copies of their plates. Patterns have to be added before the first buildChallenge, since later
 * calls return early.
 */
#include "gameplay/Challenges/ChallengeStageData.h"

#include "gameplay/Challenges/ChallengePattern.h"

// Defined here, where ChallengePattern is complete, as the unique_ptr members need for deletion.
ChallengeStageData::ChallengeStageData() = default;
ChallengeStageData::~ChallengeStageData() = default;

void ChallengeStageData::AddPattern(std::unique_ptr<ChallengePattern> pattern) {
    if (pattern) challengePatterns.push_back(std::move(pattern));
}

ChallengeStageData& ChallengeStageData::buildChallenge() {
    if (built_) return *this;
    built_ = true;
    size_t expected = 0;
    for (const auto& pattern : challengePatterns)
        expected += static_cast<size_t>(pattern->plates > 0 ? pattern->plates : 0);
    platePositions.reserve(expected + 16);  // a few patterns raise their count in init
    for (auto& pattern : challengePatterns) {
        // The stage pointer must be set before building, and init must run before buildChallenge
        // because it may raise the plate count.
        pattern->challengeStageData = this;
        pattern->init();
        const auto& records = pattern->buildChallenge();
        platePositions.insert(platePositions.end(), records.begin(), records.end());
    }
    if (!platePositions.empty()) {
        // Edits the stage's copies, not the patterns' own records. With a single plate the
        // END_STAGE mark overwrites BEGIN_STAGE.
        platePositions.front().position.x = 0;
        platePositions.front().plateType = PlateType::BEGIN_STAGE;
        platePositions.back().plateType = PlateType::END_STAGE;
    }
    return *this;
}

const PlatePosition& ChallengeStageData::GetPlatePosition(int32_t i) const {
    static const PlatePosition kEmpty{};
    const auto count = static_cast<int32_t>(platePositions.size());
    if (count == 0) return kEmpty;
    // The remainder keeps the sign of i: with 10 plates, -1 gives -1 and then 9.
    int32_t k = i % count;
    if (k < 0) k += count;
    return platePositions[static_cast<size_t>(k)];
}

std::vector<std::string> ChallengeStageData::BuildDes() const {
    std::vector<std::string> lines{name};
    for (const auto& pattern : challengePatterns) {
        auto more = pattern->BuildDes();
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}
