/*
 * Generates the whole list of levels once, at start-up, and serves them by number. Each stage
 * receives a sequence of patterns with a difficulty and a plate count, then buildChallenge turns
 * that sequence into plate positions. The first five stages follow fixed recipes with random picks
 * inside them; later ones come from a formula on the stage number. Settings have to be loaded
 * before the build, since the patterns take their spacing from them and the list is not built a
 * second time.
 */
#include "gameplay/ControllerChallenges.h"

#include <string>
#include <vector>

#include "application/SceneData.h"
#include "engine/Log.h"
#include "framework/Math.h"
#include "gameplay/Challenges/LinePattern.h"
#include "gameplay/Challenges/MovingPattern.h"
#include "gameplay/Challenges/PatternMap.h"
#include "gameplay/Challenges/RandomPattern.h"
#include "gameplay/Challenges/SnakePattern.h"
#include "gameplay/Challenges/StairPattern.h"
#include "gameplay/Challenges/StartPattern.h"
#include "gameplay/Challenges/StressPattern.h"
#include "gameplay/Challenges/StretchPattern.h"
#include "gameplay/Challenges/SwitchPattern.h"
#include "gameplay/Challenges/WarmUpPattern.h"

namespace {

template <size_t N>
Pattern Draw(const std::array<Pattern, N>& pool) {
    // N - 1 is the last valid index: a pool of 5 is drawn with bounds 0 and 4. The pool must not
    // be empty, or the upper bound would be -1.
    return pool[static_cast<size_t>(Math::Random(0, static_cast<int32_t>(N) - 1))];
}

std::unique_ptr<ChallengePattern> MakePattern(Pattern pattern) {
    using C = ControllerChallenges;
    switch (pattern) {
        case Pattern::LINE:
            return std::make_unique<C::LinePattern>();
        case Pattern::START:
            return std::make_unique<C::StartPattern>();
        case Pattern::WARMUP:
            return std::make_unique<C::WarmUpPattern>();
        case Pattern::MOVING:
            return std::make_unique<C::MovingPattern>();
        case Pattern::STAIR:
            return std::make_unique<C::StairPattern>();
        case Pattern::STRESS:
            return std::make_unique<C::StressPattern>();
        case Pattern::STRETCH:
            return std::make_unique<C::StretchPattern>();
        case Pattern::SWITCH:
            return std::make_unique<C::SwitchPattern>();
        case Pattern::ZIGZAG:
            return std::make_unique<C::ZigZagPattern>();
        case Pattern::SNACKE:
            return std::make_unique<C::SnakePattern>();
        case Pattern::DOUBLE_SNACKE:
            return std::make_unique<C::DoubleSnakePattern>();
    }
    // Reached by every value without a case above, so a newly added Pattern yields a RandomPattern
    // until it gets its own case.
    return std::make_unique<C::RandomPattern>();
}

}  // namespace

void ControllerChallenges::OnStart() {
    LoadSettings();
    buildChallengeStage();
}

void ControllerChallenges::LoadSettings() {
    static const char* kSection = "challenges";
    // The current values serve as defaults. An exception ends the reading at that point: settings
    // already assigned stay, and the rest keep their defaults.
    try {
        settings.maxStage = SceneData::Value<int32_t>(kSection, "maxStage", settings.maxStage);
        auto vector = [&](const char* member, engine::Vec3& target) {
            const auto v =
                SceneData::Value<std::vector<float>>(kSection, member, {target.x, target.y, target.z});
            if (v.size() == 3)
                target = {v[0], v[1], v[2]};
            else
                engine::Log::Warning(std::string("CHALLENGES: [scene.json] challenges.") + member +
                                     " needs 3 numbers, keeping the default");
        };
        vector("distance", settings.distance);
        vector("space", settings.space);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("CHALLENGES: ") + e.what() + ", keeping the defaults");
    }
}

// Stage numbers wrap round the list, so play can go on past the last one. With no stages built,
// all callers share one static object, and changes made through the reference persist in it.
ChallengeStageData& ControllerChallenges::GetStageData(int32_t stage) {
    auto& stages = challengeStage.challenges;
    if (stages.empty()) {
        static ChallengeStageData empty;
        return empty;
    }
    const auto count = static_cast<int32_t>(stages.size());
    int32_t k = stage % count;
    // In C++ the remainder keeps the sign of the dividend: with 10 stages, 23 gives 3, while -1
    // gives -1 and becomes 9 here.
    if (k < 0) k += count;
    return *stages[static_cast<size_t>(k)];
}

// The spacing comes from the settings as they are at this moment, and the caller owns the result.
std::unique_ptr<ChallengePattern> ControllerChallenges::BuildPattern(Pattern pattern,
                                                                     PatternDifficult difficult,
                                                                     int32_t plates) const {
    auto result = MakePattern(pattern);
    result->difficult = difficult;
    result->plates = plates;
    result->attribute.scale = {1, 1, 1};
    result->attribute.space = settings.space;
    result->attribute.distanceZ = settings.distance.z;
    result->attribute.distanceX = settings.distance.x;
    return result;
}

PatternDifficult ControllerChallenges::RandomDifficult(int32_t stage) {
    int32_t value;
    // Every third stage (2, 5, 8 and so on) draws between 1 and 2, and this test wins over the
    // next one: stage 53 still uses 1 to 2, while 51 and 52 use 1 to 3. The cast relies on
    // PatternDifficult's numeric values.
    if ((stage + 1) % 3 == 0)
        value = Math::Random(1, 2);
    else if (stage > 50)
        value = Math::Random(1, 3);
    else
        value = Math::Random(0, 2);
    return static_cast<PatternDifficult>(value);
}

// Appends patterns in the order they are to be added to the stage, and reads data.stage, which
// must be set beforehand.
void ControllerChallenges::AddStagePatterns(ChallengeStageData& data) const {
    using D = PatternDifficult;
    const int32_t s = data.stage;
    auto add = [&](Pattern pattern, D difficult, int32_t plates) {
        data.AddPattern(BuildPattern(pattern, difficult, plates));
    };
    // Fixed difficulty: the pool draw comes before the plate count.
    auto pooled = [&](auto& patterns, D difficult, int32_t minPlates, int32_t maxPlates) {
        // Drawn in its own statement because C++ leaves the evaluation order of arguments open;
        // inside the call, the same random sequence could give different stages on another
        // compiler.
        const Pattern pattern = Draw(patterns);
        add(pattern, difficult, Math::Random(minPlates, maxPlates));
    };
    switch (s) {
        case 0:
            add(Pattern::LINE, D::BEGIN, 4);
            pooled(PatternMap::begin, D::BEGIN, 10, 15);
            pooled(PatternMap::easy, D::BEGIN, 4, 8);
            return;
        case 1:
            add(Pattern::LINE, D::BEGIN, 3);
            pooled(PatternMap::begin, D::EASY, 15, 20);
            pooled(PatternMap::easy, D::EASY, 12, 14);
            return;
        case 2:
            add(Pattern::LINE, D::BEGIN, 3);
            pooled(PatternMap::begin, D::EASY, 15, 20);
            pooled(PatternMap::easy, D::EASY, 10, 12);
            pooled(PatternMap::medium, D::EASY, 4, 8);
            return;
        case 3:
            add(Pattern::LINE, D::BEGIN, 2);
            pooled(PatternMap::begin, D::BEGIN, 10, 20);
            pooled(PatternMap::easy, D::BEGIN, 14, 20);
            pooled(PatternMap::medium, D::EASY, 8, 10);
            return;
        case 4:
            add(Pattern::LINE, D::BEGIN, 2);
            pooled(PatternMap::begin, D::BEGIN, 3, 5);
            pooled(PatternMap::easy, D::EASY, 14, 16);
            pooled(PatternMap::medium, D::EASY, 16, 18);
            pooled(PatternMap::hard, D::EASY, 8, 12);
            return;
        default:
            break;
    }
    // Drawn difficulty: pool, then difficulty, then plate count.
    auto drawn = [&](auto& patterns, int32_t minPlates, int32_t maxPlates) {
        const Pattern pattern = Draw(patterns);
        const D difficult = RandomDifficult(s);
        add(pattern, difficult, Math::Random(minPlates, maxPlates));
    };
    const int32_t groups = Math::Range(s / 3, 2, 5);
    // f swings within each block of three stages, and the division drops halves. With 3 groups,
    // stage 9 gives 3 * 2 / 2 = 3, stage 10 gives 3 * 1 / 2 = 1 and stage 11 gives 3 * 3 / 2 = 4.
    // The easy pattern's upper bound is then 9, 7 and 10 plates.
    const int32_t f = (groups * (3 - ((s + 1) % 3))) / 2;
    for (int32_t k = 0; k < groups; ++k) {
        add(Pattern::LINE, D::BEGIN, 2);
        drawn(PatternMap::begin, 3, 5);
        drawn(PatternMap::easy, 5, f + 6);
        // k raises just the upper bound, so later groups can run longer but needn't: with f = 4,
        // the medium range is 19 to 20 in the first group and 19 to 22 in the third.
        drawn(PatternMap::medium, f + 15, f + 16 + k);
        drawn(PatternMap::hard, f + 14, f + 15 + k);
    }
}

void ControllerChallenges::buildChallengeStage() {
    if (built_) return;
    // Set before maxStage is checked, so a rejected count is final too: later calls return at once
    // without a second warning.
    built_ = true;
    if (settings.maxStage <= 0) {
        engine::Log::Warning("CHALLENGES: maxStage is " + std::to_string(settings.maxStage) +
                             ", no levels built");
        return;
    }
    auto& stages = challengeStage.challenges;
    stages.reserve(static_cast<size_t>(settings.maxStage));
    size_t plates = 0;
    for (int32_t s = 0; s < settings.maxStage; ++s) {
        auto data = std::make_unique<ChallengeStageData>();
        data->name = "Stage " + std::to_string(s);
        data->position = {0, 0, 0};
        data->indexCounter = 0;
        data->stage = s;
        AddStagePatterns(*data);
        // Needs the complete pattern list, and platePositions is counted only after it has run.
        data->buildChallenge();
        plates += data->platePositions.size();
        stages.push_back(std::move(data));
    }
    engine::Log::Info("CHALLENGES: built " + std::to_string(stages.size()) + " stages, " +
                      std::to_string(plates) + " plates");
}
