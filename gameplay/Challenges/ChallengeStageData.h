#pragma once
// One level: a chain of patterns sharing one build cursor, and the plates they placed.
#include <memory>
#include <string>
#include <vector>

#include "gameplay/ChallengeTypes.h"

class ChallengePattern;

class ChallengeStageData {
public:
    ChallengeStageData();
    ~ChallengeStageData();
    ChallengeStageData(const ChallengeStageData&) = delete;
    ChallengeStageData& operator=(const ChallengeStageData&) = delete;

    std::string name;                // description only
    engine::Vec3 position{0, 0, 0};  // build cursor: x lateral, z of the next plate
    int32_t indexCounter = 0;        // index of the next plate
    std::vector<std::unique_ptr<ChallengePattern>> challengePatterns;
    std::vector<PlatePosition> platePositions;
    int32_t stage = 0;

    void AddPattern(std::unique_ptr<ChallengePattern> pattern);
    // Runs every pattern in order, then marks the first plate (x 0, BEGIN_STAGE) and the last
    // (END_STAGE). A stage is built once; later calls return it unchanged.
    ChallengeStageData& buildChallenge();
    // The record at i modulo the plate count (the ball looks one plate ahead and wraps); a
    // default record when the stage has no plates.
    const PlatePosition& GetPlatePosition(int32_t i) const;
    // The name, then every pattern's lines.
    std::vector<std::string> BuildDes() const;

private:
    bool built_ = false;
};
