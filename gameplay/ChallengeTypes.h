#pragma once
// Level layout records: one PlatePosition per plate of a stage, in the order the ball meets them.
// The generator (ControllerChallenges) writes them once per launch; the track builder, the plates
// and the ball copy and read them.
#include <cstdint>

#include "engine/Types.h"

class ChallengePattern;

enum class Pattern : int32_t {
    LINE = 0,
    START = 1,
    WARMUP = 2,
    MOVING = 3,
    STAIR = 4,
    STRESS = 5,
    STRETCH = 6,
    SWITCH = 7,
    ZIGZAG = 8,
    SNACKE = 9,
    DOUBLE_SNACKE = 10,
};

enum class PatternDifficult : int32_t { BEGIN = 0, EASY = 1, MIDIUM = 2, HARD = 3 };

enum class DecorationType : int32_t { NONE = 0, SPIKE = 1, POINT = 2, COLOR = 3, COIN = 4 };

enum class PlateType : int32_t { BEGIN_STAGE = 0, END_STAGE = 1, STACK = 2 };

enum class PlateActionType : int32_t { STATIC = 0, MOVE = 1 };

// Upper-case name of a difficulty ("BEGIN", "EASY", "MIDIUM", "HARD"); "UNKNOWN" otherwise.
const char* PatternDifficultName(PatternDifficult difficult);

struct PlatePosition {
    engine::Vec3 position{0, 0, 0};  // plate centre, local to the track root; y is always 0
    DecorationType decorationType = DecorationType::NONE;
    PlateType plateType = PlateType::STACK;
    PlateActionType actionType = PlateActionType::STATIC;
    int32_t index = 0;   // position within its stage, from 0
    float distance = 0;  // forward spacing of plates
    float size = 0;
    float duration = 0;                   // seconds of one sideways slide
    float delay = 0;                      // seconds before the slide starts
    float distanceMoveX = 0;              // signed lateral amplitude of the slide
    ChallengePattern* pattern = nullptr;  // the pattern that placed the plate (owned by its stage)
};

// Per-pattern geometry, copied from the settings when the pattern is made.
struct ChallengeAttribute {
    engine::Vec3 scale{1, 1, 1};
    engine::Vec3 space{0, 0, 0};
    float distanceZ = 0;
    float distanceX = 0;
};

// Scene data of the generator. The defaults suit the packaged track and camera; the scene may
// override them.
struct ChallengeSettings {
    int32_t maxStage = 100;          // stages built; level L plays stage L mod maxStage
    engine::Vec3 distance{1, 0, 4};  // x: lateral unit step, z: forward step
    engine::Vec3 space{3, 0, 1};     // x: lateral half-width of the track, z: forward multiplier
};
