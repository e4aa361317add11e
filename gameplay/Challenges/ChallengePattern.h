#pragma once
// Base of the challenge patterns: places a run of `plates` plates from the stage's cursor by a
// lateral rule (buildPosition) and sprinkles points, spikes and coins over the middle ones.
#include <string>
#include <vector>

#include "gameplay/ChallengeTypes.h"

class ChallengeStageData;

class ChallengePattern {
public:
    virtual ~ChallengePattern() = default;

    int32_t plates = 0;
    ChallengeAttribute attribute;
    PatternDifficult difficult = PatternDifficult::BEGIN;
    ChallengeStageData* challengeStageData = nullptr;
    std::vector<PlatePosition> platePositions;
    bool hasPoint = false;
    int32_t pointLength = 0;
    int32_t pointCounter = 0;  // never reset: later point runs are short
    float lastX = 0;
    int32_t dir = 0;

    virtual void init() {}
    virtual float GetScale() { return 1; }
    virtual void AddDecoration(int32_t i, PlatePosition& record);
    // "difficult:<NAME>", "X:<distanceX>", "Z:<distanceZ>".
    virtual std::vector<std::string> BuildDes() const;
    // Places the pattern's plates on its stage and returns them; empty without a stage.
    virtual const std::vector<PlatePosition>& buildChallenge();
    // Lateral rule: the next plate's centre. The base keeps the cursor (a straight line).
    virtual engine::Vec3 buildPosition();

protected:
    // A fresh STACK/STATIC/NONE record at p with the stage's next index.
    PlatePosition MakeRecord(engine::Vec3 p) const;
    // Appends the record and moves the stage cursor one plate forward.
    void Place(const PlatePosition& record);
    bool IsMiddle(int32_t i) const { return i != 0 && i != plates - 1; }
    // Lateral clamp into the track: [-half, half] with half = space.x * fraction.
    float ClampX(float x, float fraction = 1) const;
    float DifficultValue() const { return static_cast<float>(static_cast<int32_t>(difficult)); }
    int32_t DifficultInt() const { return static_cast<int32_t>(difficult); }
    // The base loop's preparation; false (and logged) when the pattern has no stage.
    bool BeginBuild();
};
