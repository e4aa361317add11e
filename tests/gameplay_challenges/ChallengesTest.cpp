/*
 * Tests the challenge generator by building stages from seeded random draws and comparing the
 * plates with hand-written tables of pools, difficulties and plate ranges. Helpers turn a
 * pattern's class into a number, list the slots a stage should have and check a whole stage
 * against them. The fixture either starts a full generator or places one pattern on a fresh stage;
 * some tests drive a pattern by hand instead. Random draws, the recent log and the scene data are
 * shared between tests, so a test sets the state it depends on before it builds anything.
 * Statistical checks compare many draws with an expected share and a tolerance.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <typeindex>
#include <vector>

#include "application/SceneData.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "gameplay/Challenges/LinePattern.h"
#include "gameplay/Challenges/MovingPattern.h"
#include "gameplay/Challenges/RandomPattern.h"
#include "gameplay/Challenges/SnakePattern.h"
#include "gameplay/Challenges/StairPattern.h"
#include "gameplay/Challenges/StartPattern.h"
#include "gameplay/Challenges/StressPattern.h"
#include "gameplay/Challenges/StretchPattern.h"
#include "gameplay/Challenges/SwitchPattern.h"
#include "gameplay/Challenges/WarmUpPattern.h"
#include "gameplay/ControllerChallenges.h"

namespace {

using C = ControllerChallenges;
using D = PatternDifficult;

// -1 stands for the random pattern, which has no enumerator.
int PatternOf(const ChallengePattern& p) {
    // Built once, on the first call. The keys are exact classes, so a derived pattern needs its
    // own entry even when its base is listed.
    static const std::map<std::type_index, int> kinds = {
        {typeid(C::LinePattern), int(Pattern::LINE)},
        {typeid(C::StartPattern), int(Pattern::START)},
        {typeid(C::WarmUpPattern), int(Pattern::WARMUP)},
        {typeid(C::MovingPattern), int(Pattern::MOVING)},
        {typeid(C::StairPattern), int(Pattern::STAIR)},
        {typeid(C::StressPattern), int(Pattern::STRESS)},
        {typeid(C::StretchPattern), int(Pattern::STRETCH)},
        {typeid(C::SwitchPattern), int(Pattern::SWITCH)},
        {typeid(C::ZigZagPattern), int(Pattern::ZIGZAG)},
        {typeid(C::SnakePattern), int(Pattern::SNACKE)},
        {typeid(C::DoubleSnakePattern), int(Pattern::DOUBLE_SNACKE)},
        {typeid(C::RandomPattern), -1},
    };
    // typeid on a reference to a polymorphic object gives its run-time class. A class missing from
    // the map makes at() throw, which fails the running test rather than returning a misleading
    // number.
    return kinds.at(typeid(p));
}

// A pool is the set of pattern kinds a slot may draw from. The tests accept any member of the set,
// because the kind itself is random.
enum Pool { LINE_ONLY, BEGIN_POOL, EASY_POOL, MEDIUM_POOL, HARD_POOL };

std::set<int> PoolPatterns(Pool pool) {
    switch (pool) {
        case LINE_ONLY:
            return {int(Pattern::LINE)};
        case BEGIN_POOL:
            return {int(Pattern::START)};
        case EASY_POOL:
            return {int(Pattern::STAIR), int(Pattern::STRETCH), int(Pattern::ZIGZAG)};
        case MEDIUM_POOL:
            return {int(Pattern::WARMUP), int(Pattern::SWITCH), int(Pattern::SNACKE)};
        case HARD_POOL:
            return {int(Pattern::MOVING), int(Pattern::STRESS), int(Pattern::DOUBLE_SNACKE)};
    }
    // Reached only for a value that is not an enumerator. The empty set contains no kind, so the
    // membership check in ExpectSlots would then fail.
    return {};
}

// A slot of a stage: pool, fixed difficulty (or -1: drawn), requested plate range.
struct Slot {
    // The plate range is inclusive at both ends. It is what the stage asks for, and a pattern may
    // end up with more plates than that after its init.
    Pool pool;
    int difficult;
    int minPlates, maxPlates;
};

// Covers stages 0 to 4, which have their own layouts; later stages are described by GroupSlots.
// Slot order matters, since ExpectSlots compares slot i with pattern i.
std::vector<Slot> ExpectedSlots(int s) {
    switch (s) {
        case 0:
            return {{LINE_ONLY, 0, 4, 4}, {BEGIN_POOL, 0, 10, 15}, {EASY_POOL, 0, 4, 8}};
        case 1:
            return {{LINE_ONLY, 0, 3, 3}, {BEGIN_POOL, 1, 15, 20}, {EASY_POOL, 1, 12, 14}};
        case 2:
            return {{LINE_ONLY, 0, 3, 3},
                    {BEGIN_POOL, 1, 15, 20},
                    {EASY_POOL, 1, 10, 12},
                    {MEDIUM_POOL, 1, 4, 8}};
        case 3:
            return {{LINE_ONLY, 0, 2, 2},
                    {BEGIN_POOL, 0, 10, 20},
                    {EASY_POOL, 0, 14, 20},
                    {MEDIUM_POOL, 1, 8, 10}};
        case 4:
            return {{LINE_ONLY, 0, 2, 2},
                    {BEGIN_POOL, 0, 3, 5},
                    {EASY_POOL, 1, 14, 16},
                    {MEDIUM_POOL, 1, 16, 18},
                    {HARD_POOL, 1, 8, 12}};
    }
    // Another stage number gives no slots, so the size assertion in ExpectSlots fails for a stage
    // that has patterns instead of skipping it.
    return {};
}

// Groups and f written out by hand for a few stages, so the formula is checked, not copied.
struct GroupCase {
    int stage, groups, f;
};
// The largest stage here is 40, so the test that uses this table has to build at least 41 stages.
const GroupCase kGroupCases[] = {{5, 2, 3},  {6, 2, 2},  {7, 2, 1},  {8, 2, 3},  {9, 3, 3},
                                 {10, 3, 1}, {15, 5, 5}, {17, 5, 7}, {21, 5, 5}, {40, 5, 2}};

// Each group adds five slots in a fixed order, and only the upper ends for MEDIUM and HARD grow
// with k. Stage 9 has 3 groups and f 3, which makes 15 slots: EASY stays at 5..9, MEDIUM goes
// 18..19, 18..20, 18..21, and HARD goes 17..18, 17..19, 17..20.
std::vector<Slot> GroupSlots(int groups, int f) {
    std::vector<Slot> slots;
    for (int k = 0; k < groups; ++k) {
        slots.push_back({LINE_ONLY, 0, 2, 2});
        slots.push_back({BEGIN_POOL, -1, 3, 5});
        slots.push_back({EASY_POOL, -1, 5, f + 6});
        slots.push_back({MEDIUM_POOL, -1, f + 15, f + 16 + k});
        slots.push_back({HARD_POOL, -1, f + 14, f + 15 + k});
    }
    return slots;
}

// Some patterns raise their count in init: snakes and stretches to 4, switches to 3 x length.
void ExpectPlateCount(const ChallengePattern& p, const Slot& slot, const std::string& where) {
    const int kind = PatternOf(p);
    const int n = p.plates;
    // The count must already include any raise made in init, and there must be exactly one record
    // per plate.
    EXPECT_EQ(static_cast<int>(p.platePositions.size()), n) << where;
    if (kind == int(Pattern::SWITCH)) {
        const auto& sw = static_cast<const C::SwitchPattern&>(p);
        // A switch asked for 4..8 plates with length 3 ends up with 9, above the slot's maximum,
        // so the raised value is accepted as well. The next check rules out a count too small for
        // three full runs.
        EXPECT_TRUE((n >= slot.minPlates && n <= slot.maxPlates) || n == 3 * sw.length) << where;
        EXPECT_GE(n, 3 * sw.length) << where;
    } else if (kind == int(Pattern::SNACKE) || kind == int(Pattern::DOUBLE_SNACKE) ||
               kind == int(Pattern::STRETCH)) {
        // Four plates outside the requested range are accepted only if the slot could have asked
        // for three or fewer, since otherwise nothing had to be raised to 4.
        EXPECT_TRUE((n >= slot.minPlates && n <= slot.maxPlates) || (n == 4 && slot.minPlates <= 3)) << where;
    } else {
        EXPECT_GE(n, slot.minPlates) << where;
        EXPECT_LE(n, slot.maxPlates) << where;
    }
}

void ExpectSlots(const ChallengeStageData& data, const std::vector<Slot>& slots, int stage) {
    // This has to be an ASSERT, because the loop indexes both lists with the same i. It leaves
    // only this helper, and the calling test goes on with its next stage.
    ASSERT_EQ(data.challengePatterns.size(), slots.size()) << "stage " << stage;
    size_t total = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        const auto& p = *data.challengePatterns[i];
        const std::string where = "stage " + std::to_string(stage) + " pattern " + std::to_string(i);
        EXPECT_TRUE(PoolPatterns(slots[i].pool).count(PatternOf(p))) << where;
        // Drawn difficulties carry -1 and are not compared here; separate tests check their range
        // and distribution.
        if (slots[i].difficult >= 0) {
            EXPECT_EQ(int(p.difficult), slots[i].difficult) << where;
        }
        ExpectPlateCount(p, slots[i], where);
        // Compares addresses, so callers must pass the generator's own stage by reference. A
        // copied stage would fail here, because its patterns would still point to the original.
        EXPECT_EQ(p.challengeStageData, &data) << where;
        total += p.platePositions.size();
    }
    // The stage's list holds the plates of all its patterns, so the sizes must add up with none
    // lost or doubled at the joins.
    EXPECT_EQ(data.platePositions.size(), total) << "stage " << stage;
}

class ChallengesTest : public ::testing::Test {
protected:
    // Tests that never seed by themselves still get the same draws on each run, whatever ran
    // before them. This matters for the tolerance checks, which could otherwise fail now and then.
    void SetUp() override { engine::Random::InitState(1234); }

    // A generator with `stages` stages built from the given seed.
    std::unique_ptr<C> Build(int stages, uint32_t seed, ChallengeSettings settings = {}) {
        // Seeding comes right before the generator is made and started, so the same seed gives the
        // same stages regardless of earlier draws in the test.
        engine::Random::InitState(seed);
        auto c = std::make_unique<C>();
        c->settings = settings;
        // The stages argument wins over any maxStage in the settings passed in.
        c->settings.maxStage = stages;
        c->OnStart();
        return c;
    }

    // A pattern placed on a fresh stage of the given number.
    struct Fixture {
        // The patterns keep a pointer to their stage, so this struct is held through a unique_ptr
        // and the stage does not move when Place returns it.
        ChallengeStageData stage;
        // Does not own the pattern; the stage does. It is valid only as long as the Fixture lives,
        // so tests keep the returned pointer in a local variable.
        ChallengePattern* pattern = nullptr;
    };
    std::unique_ptr<Fixture> Place(Pattern kind, D difficult, int plates, ChallengeSettings settings,
                                   int stageNo = 0) {
        C c;
        c.settings = settings;
        auto f = std::make_unique<Fixture>();
        f->stage.stage = stageNo;
        auto p = c.BuildPattern(kind, difficult, plates);
        // The raw pointer has to be taken before the move in the next line, which leaves p empty.
        f->pattern = p.get();
        f->stage.AddPattern(std::move(p));
        f->stage.buildChallenge();
        return f;
    }
};

TEST_F(ChallengesTest, FixedStagesFollowTheirTable) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        auto c = Build(5, seed);
        for (int s = 0; s < 5; ++s) ExpectSlots(c->GetStageData(s), ExpectedSlots(s), s);
        // Stage 0 has 4 + (10..15) + (4..8) plates.
        const auto n = c->GetStageData(0).platePositions.size();
        // The bounds are the sums of the range ends: 4 + 10 + 4 = 18 and 4 + 15 + 8 = 27. A
        // stretch raised to 4 plates cannot break them, since the last slot starts at 4.
        EXPECT_GE(n, 18u);
        EXPECT_LE(n, 27u);
    }
}

TEST_F(ChallengesTest, LaterStagesRepeatGroupsByTheFormula) {
    // Over many launches, the counts drawn for each slot reach both ends of its range.
    std::map<std::pair<int, size_t>, std::pair<int, int>> seen;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // 41 stages make index 40 a real one. With fewer, GetStageData would wrap, and stage 40
        // would be compared with the layout of some earlier stage.
        auto c = Build(41, seed);
        for (const auto& g : kGroupCases) {
            const auto& data = c->GetStageData(g.stage);
            ExpectSlots(data, GroupSlots(g.groups, g.f), g.stage);
            for (size_t i = 0; i < data.challengePatterns.size(); ++i) {
                const auto& p = *data.challengePatterns[i];
                // These two kinds can change their count in init, and a raised count says nothing
                // about the number that was drawn, so they are kept out of the observed range.
                if (PatternOf(p) == int(Pattern::SWITCH) || PatternOf(p) == int(Pattern::STRETCH)) continue;
                // The first sample of a slot sets both ends of its range; later ones find the
                // existing entry and only widen it through the two lines below.
                auto [it, fresh] = seen.try_emplace({g.stage, i}, p.plates, p.plates);
                it->second.first = std::min(it->second.first, p.plates);
                it->second.second = std::max(it->second.second, p.plates);
            }
        }
    }
    for (const auto& g : kGroupCases) {
        const auto slots = GroupSlots(g.groups, g.f);
        for (size_t i = 0; i < slots.size(); ++i) {
            // at() throws if a slot never got a usable sample in the 60 seeds. Otherwise both ends
            // must match exactly, which shows that the maximum is included in the draw.
            const auto& [lo, hi] = seen.at({g.stage, i});
            EXPECT_EQ(lo, slots[i].minPlates) << "stage " << g.stage << " slot " << i;
            EXPECT_EQ(hi, slots[i].maxPlates) << "stage " << g.stage << " slot " << i;
        }
    }
}

TEST_F(ChallengesTest, EveryStageHasMarkedEndsEvenSpacingAndStaticEnds) {
    ChallengeSettings settings;
    settings.distance = {1.5f, 0, 4};
    settings.space = {3, 0, 1.5f};  // forward spacing 4 x 1.5 = 6
    auto c = Build(60, 99, settings);
    for (int s = 0; s < 60; ++s) {
        const auto& plates = c->GetStageData(s).platePositions;
        // Two plates are the least for which the first and the last are different records. A stage
        // with a single plate carries only the END_STAGE mark.
        ASSERT_GE(plates.size(), 2u);
        EXPECT_EQ(plates.front().position.x, 0.0f) << s;
        EXPECT_EQ(plates.front().plateType, PlateType::BEGIN_STAGE) << s;
        EXPECT_EQ(plates.back().plateType, PlateType::END_STAGE) << s;
        // The track builder builds moving plates until a static one: the level must end static.
        EXPECT_EQ(plates.back().actionType, PlateActionType::STATIC) << s;
        for (size_t k = 0; k < plates.size(); ++k) {
            const auto& r = plates[k];
            // Index and z run on through the whole stage and do not restart with each pattern:
            // plate 7 lies at 6 x 7 = 42 whichever pattern it came from.
            EXPECT_EQ(r.index, static_cast<int>(k));
            EXPECT_FLOAT_EQ(r.position.z, 6.0f * static_cast<float>(k)) << s << "/" << k;
            EXPECT_EQ(r.position.y, 0.0f);
            EXPECT_FLOAT_EQ(r.distance, 6.0f);
            EXPECT_EQ(r.size, 0.0f);
            EXPECT_NE(r.decorationType, DecorationType::COLOR);
            // Everything between the two marked ends must be a plain STACK plate, including the
            // plates where one pattern meets the next.
            if (k > 0 && k + 1 < plates.size()) {
                EXPECT_EQ(r.plateType, PlateType::STACK);
            }
        }
    }
}

TEST_F(ChallengesTest, PatternEndsStayPlainAndPointsNeedThreePlatesFirst) {
    auto c = Build(60, 5);
    for (int s = 0; s < 60; ++s) {
        for (const auto& p : c->GetStageData(s).challengePatterns) {
            const auto& r = p->platePositions;
            ASSERT_FALSE(r.empty());
            // In a pattern of one plate both pointers name the same record, and the checks still
            // hold.
            for (const PlatePosition* end : {&r.front(), &r.back()}) {
                EXPECT_EQ(end->decorationType, DecorationType::NONE) << s;
                EXPECT_EQ(end->actionType, PlateActionType::STATIC) << s;
            }
            // Plate 0 was covered as an end above. The first plate that may carry a point is
            // number 3, when three plates are already placed; min() keeps the loop inside shorter
            // patterns.
            for (size_t i = 1; i < std::min<size_t>(3, r.size()); ++i)
                EXPECT_NE(r[i].decorationType, DecorationType::POINT) << s;
            for (const auto& rec : r) EXPECT_EQ(rec.pattern, p.get());
        }
    }
}

TEST_F(ChallengesTest, MovingPlatesStayInsideTheirLimits) {
    ChallengeSettings settings;  // X 1, W 3
    auto c = Build(80, 21, settings);
    const float w = settings.space.x;
    int moving = 0;
    for (int s = 0; s < 80; ++s) {
        for (const auto& p : c->GetStageData(s).challengePatterns) {
            const int kind = PatternOf(*p);
            const int d = int(p->difficult);
            const auto& r = p->platePositions;
            const bool snake = kind == int(Pattern::SNACKE) || kind == int(Pattern::DOUBLE_SNACKE);
            for (size_t i = 0; i < r.size(); ++i) {
                const auto& rec = r[i];
                const bool middle = i > 0 && i + 1 < r.size();
                if (kind == int(Pattern::STRESS)) {
                    EXPECT_EQ(rec.decorationType, middle ? DecorationType::SPIKE : DecorationType::NONE);
                }
                if (kind == int(Pattern::MOVING) || snake) {
                    // Only the plates between the ends move, but the slide distance is set on the
                    // static ends too, so the two checks below apply to the whole row.
                    EXPECT_EQ(rec.actionType, middle ? PlateActionType::MOVE : PlateActionType::STATIC);
                    // The slide is limited to half of the half-width. With W 3 that is 1.5 to
                    // either side, plus a little room for rounding.
                    EXPECT_LE(std::fabs(rec.distanceMoveX), w / 2 + 1e-5f);
                    EXPECT_GT(std::fabs(rec.distanceMoveX), 0.0f);
                }
                if (kind == int(Pattern::MOVING)) {
                    EXPECT_GE(rec.duration, 1.5f);
                    EXPECT_LE(rec.duration, 2.5f);
                    EXPECT_GE(rec.delay, 0.2f);
                    EXPECT_LE(rec.delay, 0.5f);
                }
                if (snake) {
                    EXPECT_FLOAT_EQ(rec.delay, 0.5f * static_cast<float>(i));  // the row moves as a wave
                    // A shared duration keeps the delays between neighbours constant, so the wave
                    // does not drift apart as the row repeats its movement.
                    EXPECT_EQ(rec.duration, r[0].duration);
                    EXPECT_GE(rec.duration, 1.25f);
                    EXPECT_LE(rec.duration, 2.25f);
                }
                if (kind == int(Pattern::WARMUP) && rec.actionType == PlateActionType::MOVE) {
                    EXPECT_TRUE(middle);
                    // X x t with t in d+2..d+3, clamped to the half-width.
                    const float a = rec.distanceMoveX;
                    // With W 3 and d 0 the slide is 2 or 3. From d 1 upwards both candidates are
                    // at least 3, so the clamp leaves just 3.
                    EXPECT_TRUE(a == std::min(w, float(d + 2)) || a == std::min(w, float(d + 3))) << a;
                }
                if (rec.actionType == PlateActionType::MOVE) ++moving;
                // Snakes stand half their amplitude to the left, and moving plates are set back by
                // half the previous slide. Their resting place may therefore lie beyond the
                // half-width, and only their slide is bounded above.
                if (!snake && kind != int(Pattern::MOVING)) {
                    EXPECT_LE(std::fabs(rec.position.x), w) << "pattern " << kind;
                }
                if (kind != int(Pattern::MOVING) && kind != int(Pattern::WARMUP) && !snake) {
                    EXPECT_EQ(rec.actionType, PlateActionType::STATIC);
                }
            }
        }
    }
    // Guards against an empty success: without enough moving plates in the 80 stages, the checks
    // on them would hardly have run.
    EXPECT_GT(moving, 100);
}

TEST_F(ChallengesTest, RandomDifficultDrawsOnlyItsRangeEvenly) {
    struct Case {
        int stage;
        std::set<int> allowed;
    };
    // Stages 49 to 53 are neighbours whose allowed sets change at 50, 51 and 53, so a stage number
    // off by one would show up here.
    const Case cases[] = {
        {0, {0, 1, 2}},  {8, {1, 2}},     {49, {0, 1, 2}}, {50, {1, 2}},
        {51, {1, 2, 3}}, {52, {1, 2, 3}}, {53, {1, 2}},
    };
    for (const auto& tc : cases) {
        const std::set<int>& allowed = tc.allowed;
        std::map<int, int> counts;
        const int draws = 6000;
        for (int i = 0; i < draws; ++i) ++counts[int(C::RandomDifficult(tc.stage))];
        for (const auto& [value, count] : counts)
            EXPECT_TRUE(allowed.count(value)) << tc.stage << ": " << value;
        for (int value : allowed) {
            const double expected = double(draws) / double(allowed.size());
            // Each allowed value may miss its even share by a tenth: three values give 2000 plus
            // or minus 200, two give 3000 plus or minus 300. A value never drawn counts as 0 and
            // fails.
            EXPECT_NEAR(counts[value], expected, expected * 0.1) << tc.stage << ": " << value;
        }
    }
}

TEST_F(ChallengesTest, DrawnDifficultiesOfStageEightAreEasyOrMedium) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        auto c = Build(9, seed);
        const auto& patterns = c->GetStageData(8).challengePatterns;
        for (size_t i = 0; i < patterns.size(); ++i) {
            // A group has five slots, so patterns 0, 5 and so on are the LINE slots with a fixed
            // difficulty.
            if (i % 5 == 0) continue;  // the group's LINE is always BEGIN
            const auto d = patterns[i]->difficult;
            EXPECT_TRUE(d == D::EASY || d == D::MIDIUM);
        }
    }
}

TEST_F(ChallengesTest, SpikeAndCoinChancesOutsidePointRuns) {
    struct Case {
        int stage;
        D difficult;
        int spikeOutOf101;
    };
    // The chance is a number of hits among 101 equally likely values, as in a draw from 0 to 100
    // inclusive. For HARD it is 69 at stage 249 and 70 at stage 250, and still 70 at stage 5000,
    // so it is capped.
    const Case cases[] = {
        {0, D::BEGIN, 25},  {99, D::BEGIN, 25}, {150, D::EASY, 40},
        {249, D::HARD, 69}, {250, D::HARD, 70}, {5000, D::HARD, 70},
    };
    for (const auto& tc : cases) {
        C c;
        ChallengeStageData stage;
        stage.stage = tc.stage;
        auto p = c.BuildPattern(Pattern::LINE, tc.difficult, 10);
        p->challengeStageData = &stage;  // an empty list: no point run can start
        const int draws = 40000;
        int spikes = 0, coins = 0;
        for (int i = 0; i < draws; ++i) {
            // A fresh record for each draw keeps an earlier decoration from being counted again.
            PlatePosition r;
            p->AddDecoration(1, r);
            spikes += r.decorationType == DecorationType::SPIKE;
            coins += r.decorationType == DecorationType::COIN;
            ASSERT_TRUE(r.decorationType == DecorationType::SPIKE ||
                        r.decorationType == DecorationType::COIN || r.decorationType == DecorationType::NONE);
        }
        const double spike = tc.spikeOutOf101 / 101.0;
        EXPECT_NEAR(spikes / double(draws), spike, 0.012) << tc.stage;
        // A coin is possible only where no spike was drawn, so its 40 in 101 applies to the
        // remainder. For 25 spikes in 101 that is about 0.752 x 0.396 = 0.298. With 40000 draws
        // the tolerance is more than four standard deviations.
        EXPECT_NEAR(coins / double(draws), (1 - spike) * 40 / 101.0, 0.012) << tc.stage;
    }
}

TEST_F(ChallengesTest, PointRunLastsUntilTheCounterPassesItsLength) {
    struct Case {
        int counter, length, pointPlates;
    };
    // The plate that ends a run is a point too; a counter left high by an earlier run ends the next at once.
    const Case cases[] = {{0, 2, 3}, {0, 4, 5}, {10, 2, 1}, {3, 5, 3}};
    for (const auto& tc : cases) {
        C c;
        ChallengeStageData stage;
        auto p = c.BuildPattern(Pattern::LINE, D::BEGIN, 10);
        p->challengeStageData = &stage;
        p->hasPoint = true;
        p->pointCounter = tc.counter;
        p->pointLength = tc.length;
        int points = 0;
        // Twenty is above every expected run, so a run that never ended would stop the loop and
        // fail the count. No second run can follow, because the pattern has no placed plates.
        for (int i = 0; i < 20; ++i) {
            PlatePosition r;
            p->AddDecoration(1, r);
            if (r.decorationType != DecorationType::POINT) break;
            ++points;
        }
        EXPECT_EQ(points, tc.pointPlates) << tc.counter << "/" << tc.length;
        EXPECT_FALSE(p->hasPoint);
    }
}

TEST_F(ChallengesTest, PointRunStartsOnlyFromThreePlacedPlates) {
    C c;
    ChallengeStageData stage;
    auto p = c.BuildPattern(Pattern::LINE, D::BEGIN, 10);
    p->challengeStageData = &stage;
    // Three default records are enough to meet the condition for a run; their contents do not
    // matter to this test.
    p->platePositions.resize(3);
    int starts = 0;
    for (int i = 0; i < 2000; ++i) {
        // Both values are reset on each pass. A run left active would make hasPoint true again
        // without a new draw, and the start would be counted twice.
        p->hasPoint = false;
        p->pointCounter = 0;
        PlatePosition r;
        p->AddDecoration(3, r);
        if (p->hasPoint) {
            ++starts;
            EXPECT_GE(p->pointLength, 2);
            EXPECT_LE(p->pointLength, 3);
        }
    }
    // A run starts for 50 of 101 values, about 0.495, so roughly 990 starts in 2000 passes are
    // expected, give or take 80.
    EXPECT_NEAR(starts / 2000.0, 50 / 101.0, 0.04);
}

// Lateral rules with a wide track (no clamping) and fixed scales.
TEST_F(ChallengesTest, LateralRulesPlaceTheExpectedRows) {
    // A half-width of 100 is far beyond any expected position, and X 1 makes the positions equal
    // to the bare scale factors.
    ChallengeSettings wide;
    wide.distance = {1, 0, 4};
    wide.space = {100, 0, 1};
    struct Case {
        Pattern kind;
        D difficult;
        int length;  // forced after init
        std::vector<float> xs;
    };
    // The first run comes out one plate shorter than the later ones. STAIR with length 3 gives -2,
    // -4 and then -2, -4, -6; ZIGZAG with length 2 gives -3, -6 and then -3, 0, 3. For SWITCH the
    // middle plate counts towards the first run of 3. A HARD stair steps 4 where a BEGIN one steps
    // 2.
    const Case cases[] = {
        // STAIR, scale 2, towards -x, back to the start every `length` plates.
        {Pattern::STAIR, D::BEGIN, 3, {-2, -4, -2, -4, -6, -2, -4, -6}},
        {Pattern::STAIR, D::HARD, 2, {-4, -4, -8, -4, -8}},
        // ZIGZAG, scale 3, turns after `length` + 1 plates.
        {Pattern::ZIGZAG, D::HARD, 2, {-3, -6, -3, 0, 3, 0, -3}},
        // STRETCH, scale 2.5: from the middle, then side to side.
        {Pattern::STRETCH, D::EASY, 0, {0, 2.5f, -2.5f, 2.5f, -2.5f}},
        // SWITCH, scale 3: runs of `length` on one side after the middle plate.
        {Pattern::SWITCH, D::MIDIUM, 3, {0, 3, 3, -3, -3, -3, 3, 3, 3}},
    };
    for (const auto& tc : cases) {
        C c;
        c.settings = wide;
        ChallengeStageData stage;
        auto owned = c.BuildPattern(tc.kind, tc.difficult, static_cast<int>(tc.xs.size()));
        ChallengePattern* p = owned.get();
        stage.AddPattern(std::move(owned));
        // Build the pattern by hand to force its drawn length.
        p->challengeStageData = &stage;
        // init draws the length, so it has to run before the assignments below, or it would
        // overwrite the forced value.
        p->init();
        if (auto* s = dynamic_cast<C::StairPattern*>(p)) s->length = tc.length;
        if (auto* s = dynamic_cast<C::SwitchPattern*>(p)) {
            s->length = tc.length;
            // init may have raised the count to suit the length it drew, so it is set back to the
            // size of the expected row.
            s->plates = static_cast<int>(tc.xs.size());
        }
        // Calls the pattern's own build and not the stage's, which puts the first plate of a level
        // at x 0. That is why a row here can begin at -2.
        const auto& r = p->buildChallenge();
        ASSERT_EQ(r.size(), tc.xs.size()) << int(tc.kind);
        for (size_t i = 0; i < r.size(); ++i)
            EXPECT_FLOAT_EQ(r[i].position.x, tc.xs[i]) << int(tc.kind) << " plate " << i;
    }
}

TEST_F(ChallengesTest, WalkingPatternsClampToTheTrack) {
    ChallengeSettings narrow;
    narrow.distance = {2, 0, 4};
    narrow.space = {3, 0, 1};
    for (Pattern kind :
         {Pattern::STAIR, Pattern::ZIGZAG, Pattern::START, Pattern::STRETCH, Pattern::SWITCH}) {
        // Even at X 1 a HARD stair steps 4 units, more than the half-width of 3 used here, and 40
        // plates leave plenty of room to reach the edge.
        auto f = Place(kind, D::HARD, 40, narrow);
        float extreme = 0;
        for (const auto& r : f->stage.platePositions) {
            EXPECT_LE(std::fabs(r.position.x), 3.0f) << int(kind);
            extreme = std::max(extreme, std::fabs(r.position.x));
        }
        EXPECT_FLOAT_EQ(extreme, 3.0f) << int(kind);  // reaches the edge, so the clamp is what held it
    }
}

TEST_F(ChallengesTest, RandomPatternStepsBetweenPointFourAndTwoUnits) {
    ChallengeSettings settings;
    settings.space = {3, 0, 1};
    // -1 matches no enumerator, and BuildPattern answers such values with the random pattern.
    auto f = Place(static_cast<Pattern>(-1), D::BEGIN, 300, settings);
    ASSERT_NE(dynamic_cast<C::RandomPattern*>(f->pattern), nullptr);
    const auto& r = f->pattern->platePositions;
    // The walk is measured from the middle, so plate 0 must keep to the step limits as well.
    float prev = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const float x = r[i].position.x;
        const float step = std::fabs(x - prev);
        EXPECT_LE(std::fabs(x), 3.0f);
        EXPECT_LE(step, 2.0f + 1e-5f) << i;
        // A step that hits the edge is cut short, for example from 2.9 to 3.0, so the lower limit
        // applies only to plates that were not clamped.
        if (std::fabs(x) < 3.0f) {
            EXPECT_GE(step, 0.4f - 1e-5f) << i;
        }
        prev = x;
    }
}

TEST_F(ChallengesTest, SwitchAndSnakesRaiseTheirPlateCount) {
    ChallengeSettings settings;
    std::set<int> lengths;
    for (uint32_t seed = 1; seed < 60; ++seed) {
        engine::Random::InitState(seed);
        auto f = Place(Pattern::SWITCH, D::EASY, 4, settings);
        const auto& sw = static_cast<const C::SwitchPattern&>(*f->pattern);
        lengths.insert(sw.length);
        // Four plates are requested and at least three runs are needed, so lengths 2, 3 and 4 give
        // 6, 9 and 12 plates.
        EXPECT_EQ(sw.plates, std::max(4, 3 * sw.length));
        EXPECT_EQ(f->stage.platePositions.size(), static_cast<size_t>(sw.plates));
        if (sw.length == 3) {
            EXPECT_EQ(f->stage.platePositions.size(), 9u);
        }
    }
    // All three lengths must turn up over the seeds and no other, which also shows that the loop
    // covered each case.
    EXPECT_EQ(lengths, (std::set<int>{2, 3, 4}));

    for (Pattern kind : {Pattern::SNACKE, Pattern::DOUBLE_SNACKE, Pattern::STRETCH}) {
        for (int asked : {1, 3, 4, 7}) {
            auto f = Place(kind, D::MIDIUM, asked, settings);
            // Requests for 1 and 3 are raised to 4, while 4 and 7 stay as they are.
            EXPECT_EQ(f->stage.platePositions.size(), static_cast<size_t>(std::max(asked, 4))) << int(kind);
        }
    }
}

TEST_F(ChallengesTest, SnakeRowsShareOneSideAndDoubleSnakesAlternate) {
    ChallengeSettings settings;  // X 1
    for (uint32_t seed = 1; seed < 20; ++seed) {
        engine::Random::InitState(seed);
        auto single = Place(Pattern::SNACKE, D::EASY, 8, settings);
        const auto& s = static_cast<const C::SnakePattern&>(*single->pattern);
        // Amplitude X x (d+3 .. d+4); every plate (bar the level's first) half of it to the left.
        EXPECT_TRUE(s.distanceMoveX == 4.0f || s.distanceMoveX == 5.0f) << s.distanceMoveX;
        for (size_t i = 1; i < s.platePositions.size(); ++i) {
            EXPECT_FLOAT_EQ(s.platePositions[i].position.x, -0.5f * s.distanceMoveX);
            // The position uses the full amplitude, so it is -2 or -2.5, but the slide stored on
            // the plate is clamped to half of W 3, which is 1.5. dir gives its sign.
            EXPECT_FLOAT_EQ(s.platePositions[i].distanceMoveX, 1.5f * float(s.dir));
        }

        engine::Random::InitState(seed);
        auto dbl = Place(Pattern::DOUBLE_SNACKE, D::EASY, 8, settings);
        const auto& r = dbl->pattern->platePositions;
        // Starts at 2 because each plate is compared with the one before it, and the first plate
        // does not follow the row's offset.
        for (size_t i = 2; i < r.size(); ++i) {
            EXPECT_FLOAT_EQ(r[i].position.x, -r[i - 1].position.x);
            EXPECT_FLOAT_EQ(r[i].distanceMoveX, -r[i - 1].distanceMoveX);
        }
    }
}

TEST_F(ChallengesTest, MovingPlatesShiftBackByHalfThePreviousSlide) {
    ChallengeSettings settings;
    // The slide limit of half the width is now 50, so the raw slides of 5 and 6 come through
    // unchanged.
    settings.space = {100, 0, 1};  // no clamping of the walk
    auto f = Place(Pattern::MOVING, D::HARD, 12, settings);
    const auto& r = f->pattern->platePositions;
    EXPECT_FLOAT_EQ(r[0].position.x, 0.0f);
    for (size_t i = 1; i < r.size(); ++i) {
        // Unclamped slide: X x h with h in d+2..d+3 = 5..6; the walk itself stays within 4 units.
        const float a = r[i - 1].distanceMoveX;
        EXPECT_TRUE(a == 5.0f || a == 6.0f) << a;
        // Adding half the previous slide undoes the shift and gives back the walk position. With a
        // slide of 6 and x at -5, the walk was at -2.
        EXPECT_LE(std::fabs(r[i].position.x + 0.5f * a), 4.0f + 1e-5f) << i;
    }
}

TEST_F(ChallengesTest, SingleRecordStageEndsInTheMiddle) {
    C c;
    ChallengeStageData stage;
    // The x differs from 0 so that the check below cannot pass merely because the stage starts in
    // the middle.
    stage.position = {2.5f, 0, 0};
    stage.AddPattern(c.BuildPattern(Pattern::LINE, D::BEGIN, 1));
    stage.buildChallenge();
    ASSERT_EQ(stage.platePositions.size(), 1u);
    EXPECT_EQ(stage.platePositions[0].position.x, 0.0f);
    // The single plate is both first and last, and the end mark is the one that remains.
    EXPECT_EQ(stage.platePositions[0].plateType, PlateType::END_STAGE);
}

TEST_F(ChallengesTest, LevelsWrapOntoTheBuiltStagesAndKeepTheirLayout) {
    auto c = Build(7, 3);
    EXPECT_EQ(&c->GetStageData(9), &c->GetStageData(2));
    EXPECT_EQ(&c->GetStageData(7), &c->GetStageData(0));
    // Negative levels wrap from the end, so -1 is the last of 7 stages. The plain % operator of
    // C++ would give -1 here. Comparing addresses shows it is the same stage and not an equal
    // copy.
    EXPECT_EQ(&c->GetStageData(-1), &c->GetStageData(6));
    const auto before = c->GetStageData(3).platePositions.size();
    // Index 5 exists for any seed, since stage 3 has at least 2 + 10 + 14 plates in its first
    // three slots.
    const float x = c->GetStageData(3).platePositions[5].position.x;
    c->OnStart();  // a second start must not rebuild or append
    c->buildChallengeStage();
    EXPECT_EQ(c->GetChallengeStage().challenges.size(), 7u);
    EXPECT_EQ(c->GetStageData(3).platePositions.size(), before);
    EXPECT_EQ(c->GetStageData(3).platePositions[5].position.x, x);
    // Rebuilding a single stage directly must not append its plates a second time either.
    c->GetStageData(3).buildChallenge();
    EXPECT_EQ(c->GetStageData(3).platePositions.size(), before);
}

TEST_F(ChallengesTest, GetPlatePositionWrapsAroundTheStage) {
    auto c = Build(1, 8);
    const auto& stage = c->GetStageData(0);
    const int n = static_cast<int>(stage.platePositions.size());
    // n stands for one past the last plate and wraps to 0, and -1 goes to the last plate. Stage 0
    // has at least 18 plates, so n + 3 wraps exactly once.
    const struct { int asked, expected; } cases[] = {{0, 0}, {n - 1, n - 1}, {n, 0}, {n + 3, 3}, {-1, n - 1}};
    for (const auto& tc : cases) EXPECT_EQ(stage.GetPlatePosition(tc.asked).index, tc.expected) << tc.asked;
}

TEST_F(ChallengesTest, NoStagesGiveAnEmptyStageInsteadOfACrash) {
    // The recent log is shared, so it is emptied first; the message found below must then come
    // from this Build.
    engine::Log::ClearRecent();
    auto c = Build(0, 1);
    EXPECT_TRUE(engine::Log::Contains("CHALLENGES:"));
    auto& stage = c->GetStageData(4);
    EXPECT_TRUE(stage.platePositions.empty());
    // With no plates there is nothing to wrap by, as a remainder by zero is undefined. The record
    // returned belongs to no pattern, which its null pointer shows.
    EXPECT_EQ(stage.GetPlatePosition(3).pattern, nullptr);
}

TEST_F(ChallengesTest, BuildPatternMakesTheClassOfEachValue) {
    ChallengeSettings settings;
    settings.distance = {1.5f, 0, 4};
    settings.space = {3, 0, 2};
    C c;
    c.settings = settings;
    // Goes two values past each end of the enumerators 0 to 10, so -2, -1, 11 and 12 must all fall
    // back to the random pattern.
    for (int v = -2; v <= 12; ++v) {
        auto p = c.BuildPattern(static_cast<Pattern>(v), D::MIDIUM, 6);
        EXPECT_EQ(PatternOf(*p), v >= 0 && v <= 10 ? v : -1) << v;
        EXPECT_EQ(p->difficult, D::MIDIUM);
        // Holds even for switches, because raising the count is left to init, which has not run at
        // this point.
        EXPECT_EQ(p->plates, 6);
        EXPECT_EQ(p->attribute.scale, engine::Vec3(1, 1, 1));
        EXPECT_EQ(p->attribute.space, settings.space);
        EXPECT_EQ(p->attribute.distanceX, 1.5f);
        EXPECT_EQ(p->attribute.distanceZ, 4.0f);
    }
}

TEST_F(ChallengesTest, BuildDesListsTheStageNameThenEveryPattern) {
    ChallengeSettings settings;
    settings.distance = {1.5f, 0, 4};
    C c;
    c.settings = settings;
    ChallengeStageData stage;
    stage.name = "Stage 3";
    stage.AddPattern(c.BuildPattern(Pattern::LINE, D::BEGIN, 2));
    stage.AddPattern(c.BuildPattern(Pattern::SWITCH, D::MIDIUM, 2));
    // The name comes once, followed by three entries per pattern. Whole numbers appear without
    // decimals, so 4.0 reads "4". Neither pattern has been built, so the description needs only
    // the settings and the difficulty.
    const std::vector<std::string> expected = {"Stage 3",          "difficult:BEGIN", "X:1.5", "Z:4",
                                               "difficult:MIDIUM", "X:1.5",           "Z:4"};
    EXPECT_EQ(stage.BuildDes(), expected);
}

TEST(ChallengesSceneData, SettingsComeFromTheSceneSectionWithDefaultsForTheRest) {
    engine::Log::ClearRecent();
    // Has to be loaded before OnStart, which builds the stages from these settings.
    SceneData::LoadFromText(R"({"challenges": {"maxStage": 3, "distance": [2, 0, 5], "space": [4, 0]}})");
    C c;
    c.OnStart();
    // The scene data outlives the test, so it is emptied as soon as it has been used; otherwise
    // later tests would start from these values.
    SceneData::LoadFromText("{}");
    EXPECT_EQ(c.GetChallengeStage().challenges.size(), 3u);
    EXPECT_EQ(c.settings.distance, engine::Vec3(2, 0, 5));
    EXPECT_EQ(c.settings.space, ChallengeSettings{}.space);  // two numbers are not a vector
    EXPECT_TRUE(engine::Log::Contains("CHALLENGES: [scene.json] challenges.space"));
    // Plate 2 lies two steps along, each being the loaded distance of 5 times the default z
    // spacing, so the built stage uses both the loaded and the default value.
    EXPECT_FLOAT_EQ(c.GetStageData(1).platePositions[2].position.z, 2 * 5.0f * ChallengeSettings{}.space.z);
}

}  // namespace
