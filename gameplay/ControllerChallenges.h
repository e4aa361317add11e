#pragma once
// Generates every level layout once, when the scene starts: `settings.maxStage` stages, each a
// chain of challenge patterns drawn from the global random generator. Level L plays stage
// L mod maxStage, so a level keeps its layout until the next launch.
#include <memory>
#include <vector>

#include "framework/Entity.h"
#include "gameplay/ChallengeTypes.h"
#include "gameplay/Challenges/ChallengePattern.h"
#include "gameplay/Challenges/ChallengeStageData.h"

class Controller;

class ControllerChallenges : public Entity {
public:
    // The pattern classes; each is defined in gameplay/Challenges/<Name>.h.
    class LinePattern;
    class RandomPattern;
    class StartPattern;
    class WarmUpPattern;
    class StressPattern;
    class MovingPattern;
    class SnakePattern;
    class DoubleSnakePattern;
    class StairPattern;
    class ZigZagPattern;
    class StretchPattern;
    class SwitchPattern;

    struct ChallengeStage {
        std::vector<std::unique_ptr<ChallengeStageData>> challenges;
    };

    ChallengeSettings settings;
    ChallengeStage challengeStage;

    // Reads the scene's "challenges" section (maxStage, distance, space), then builds every stage.
    void OnStart() override;
    // Members absent from the scene data keep their current value.
    void LoadSettings();

    // The built stage at stage modulo the number built (an empty stage when none was built).
    ChallengeStageData& GetStageData(int32_t stage);
    ChallengeStage& GetChallengeStage() { return challengeStage; }
    // A pattern object for the value (values outside the enumeration give a RandomPattern),
    // with its difficulty, plate count and geometry from the settings.
    std::unique_ptr<ChallengePattern> BuildPattern(Pattern pattern, PatternDifficult difficult,
                                                   int32_t plates) const;
    static PatternDifficult RandomDifficult(int32_t stage);
    // Builds all stages; only the first call does anything.
    void buildChallengeStage();

private:
    void AddStagePatterns(ChallengeStageData& data) const;
    bool built_ = false;
};
