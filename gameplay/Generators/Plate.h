#pragma once
// The plate builder: turns the current level's records into plates just ahead of the ball,
// decorates them, sizes the first and last and starts the slide of moving plates.
#include <cstdint>

#include "gameplay/ChallengeTypes.h"
#include "gameplay/Generators/Components.h"

class ChallengeStageData;
class Plate;

namespace Generators {

class Plate : public Components {
public:
    static constexpr float kPlateSize = 2.5f;
    static constexpr float kStageSize = 3.5f;  // first and last plate of a level
    static constexpr float kSpikeLevel = 10;   // up to this level spikes sit on a plate edge

    PlatePosition currentPosition;  // the record of the plate the ball stands on (the ball writes it)
    int32_t index = 0;              // next record to build

    void Reset() override;
    bool Create() override;
    bool State() override;

    // The stage of the counter's level; null without challenges.
    ChallengeStageData* GetCurrentStage();
    int32_t GetTotalPlate();
    // Builds the record at `i` and returns it.
    PlatePosition CreatePlate(int32_t i);
    // After `delay`, slides the plate to x + distanceMoveX and back forever (InOutSine, yoyo).
    void DelayMove(::Plate* element, const PlatePosition& platePosition);
};

}  // namespace Generators
