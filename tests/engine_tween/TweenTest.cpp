/*
 * Checks the tween engine by building tweens on local floats or vectors, stepping time by hand and
 * comparing values, callback logs and handle states. Tweens, the time scale and the random seed
 * are static engine state shared by the whole process, so the fixture resets them around its
 * tests. Much of the arithmetic relies on linear easing and on steps of 1/8 s, which add up
 * exactly in binary. Callbacks capture locals by reference, so tweens must be finished or killed
 * before those locals are read again. The last tests cover allocation under load and the global
 * switch that calms springy curves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/App.h"
#include "engine/Tween.h"
#include "tests/support/CountingNew.h"

using namespace engine;

namespace {

using tweenprops::GetFloat;
using tweenprops::SetFloat;

// The context is the address of a Vec4 and the whole vector is handed over, so the int selector
// has no effect here.
Vec4 GetVec(void* ctx, int) {
    return *static_cast<Vec4*>(ctx);
}
// Writes all four components, so a tween that lost the one it does not animate would show up in
// the tests comparing whole vectors.
void SetVec(void* ctx, int, const Vec4& v) {
    *static_cast<Vec4*>(ctx) = v;
}

// Sets the ease explicitly so that expected values are plain proportions of elapsed time, whatever
// the engine's default curve is.
Tween Linear(float* x, float to, float duration) {
    return Tweens::Float(x, to, duration).SetEase(Ease::Linear);
}
// The change travels in the first component of the Vec4, and the tween adds it to the value
// instead of heading for a fixed end.
Tween LinearBy(float* x, float by, float duration) {
    return Tweens::By(x, 0, GetFloat, SetFloat, {by, 0, 0, 0}, duration).SetEase(Ease::Linear);
}

// Tweens outlive the handles that name them, so one left over from an earlier test would still be
// stepped and could write to a dead local. Clearing on both sides of a test prevents that.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tweens::KillAll();
        Tweens::timeScale = 1;
        // A fixed seed keeps anything drawn from Random the same on every run.
        Random::InitState(11);
    }
    void TearDown() override {
        Tweens::KillAll();
        Tweens::timeScale = 1;
    }
    // Steps of `dt` (exact in binary) until `seconds` have passed.
    static void Run(float seconds, float dt = 0.125f) {
        // The small tolerance stops rounding in the accumulated time from adding one step too
        // many. Run(0.25f) takes two steps of 0.125, while a length that is no multiple of dt is
        // rounded up to a whole step. Scaled and unscaled time advance alike.
        for (float t = 0; t < seconds - 1e-6f; t += dt) Tweens::Step(dt, dt);
    }
};

// ---------------------------------------------------------------------------------------------
// Easing

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    // Walks the enum by number from 0 to InOutBounce, so a curve declared after that one would not
    // be covered.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        for (auto [amp, period] : {std::pair{0.0f, 0.0f}, std::pair{0.0f, 0.6f}, std::pair{2.0f, 0.4f}}) {
            Ease e = static_cast<Ease>(i);
            // Exact equality is intended: a tween must land on its target with no rounding
            // residue, whatever the elastic settings.
            EXPECT_EQ(Evaluate(e, 0, amp, period), 0.0f) << "curve " << i;
            EXPECT_EQ(Evaluate(e, 1, amp, period), 1.0f) << "curve " << i;
        }
    }
}

TEST(TweenEase, KnownPointsOfTheStandardCurves) {
    struct Case {
        Ease ease;
        float t, amp, period, expected;
    };
    // Expected values follow from the curve formulas. InOutQuart at 0.75 is 1 - (2 * 0.25)^4 / 2 =
    // 0.96875, and OutExpo at 0.5 is 1 - 2^-5. The In curves mirror the Out ones: InElastic at 0.7
    // is 1 - 1.125 = -0.125.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0, 0, 0.5f},
        {Ease::InSine, 0.5f, 0, 0, 1 - std::cos(0.7853982f)},
        {Ease::OutSine, 0.5f, 0, 0, std::sin(0.7853982f)},
        {Ease::InOutSine, 0.25f, 0, 0, 0.1464466f},
        {Ease::InQuad, 0.5f, 0, 0, 0.25f},
        {Ease::OutQuad, 0.5f, 0, 0, 0.75f},
        {Ease::InOutQuad, 0.25f, 0, 0, 0.125f},
        {Ease::InCubic, 0.5f, 0, 0, 0.125f},
        {Ease::OutCubic, 0.5f, 0, 0, 0.875f},
        {Ease::InOutQuart, 0.75f, 0, 0, 0.96875f},
        {Ease::OutQuint, 0.5f, 0, 0, 0.96875f},
        {Ease::InExpo, 0.5f, 0, 0, 0.03125f},
        {Ease::OutExpo, 0.5f, 0, 0, 0.96875f},
        {Ease::InOutCirc, 0.5f, 0, 0, 0.5f},
        {Ease::InBack, 0.5f, 0, 0, -0.0876975f},
        {Ease::OutBack, 0.5f, 0, 0, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0, 0, 0.765625f},
        {Ease::InBounce, 0.5f, 0, 0, 0.234375f},
        // The game's elastic settings (amplitude 0, period 0.6): overshoot of 1/8 at t = 0.3.
        {Ease::OutElastic, 0.3f, 0, 0.6f, 1.125f},
        {Ease::OutElastic, 0.5f, 0, 0.6f, 0.984375f},
        {Ease::InElastic, 0.7f, 0, 0.6f, -0.125f},
        {Ease::InElastic, 0.5f, 0, 0.6f, 0.015625f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t, c.amp, c.period), c.expected, 1e-5f) << "curve " << int(c.ease);
}

TEST(TweenEase, ElasticDefaultsReadAmplitudeOneAndPeriodPointThree) {
    for (float t : {0.1f, 0.35f, 0.8f}) {
        // A period of 0 stands for 0.3, and an amplitude below 1 is raised to 1; the next line
        // shows this with 0.5 as well as 0.
        EXPECT_FLOAT_EQ(Evaluate(Ease::OutElastic, t, 0, 0), Evaluate(Ease::OutElastic, t, 1, 0.3f));
        EXPECT_FLOAT_EQ(Evaluate(Ease::InOutElastic, t, 0.5f, 0), Evaluate(Ease::InOutElastic, t, 1, 0.3f));
    }
    // A larger amplitude overshoots further.
    auto peak = [](float amplitude) {
        // Samples 199 interior points and keeps the highest; the ends are left out because they
        // are fixed at 0 and 1.
        float m = 0;
        for (int i = 1; i < 200; ++i)
            m = std::max(m, Evaluate(Ease::OutElastic, i / 200.0f, amplitude, 0.6f));
        return m;
    };
    EXPECT_NEAR(peak(1), 1.1535f, 1e-3f);
    EXPECT_GT(peak(2), peak(1) + 0.1f);
}

// ---------------------------------------------------------------------------------------------
// Property tweens

TEST_F(TweenTest, ReadsItsStartWhenItStartsAndLandsExactlyOnTheTarget) {
    // The delay runs first, and the start value is read only once it is over. Completion then
    // kills the tween, so both callbacks run once and the handle goes dead.
    float x = 0;
    int completed = 0, killed = 0;
    Tween t = Linear(&x, 10, 1).SetDelay(0.5f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    EXPECT_TRUE(t.IsPlaying());  // playing from creation, advancing from the next step
    x = 2;                       // moved before the tween starts: it must start from here
    Run(0.25f);
    EXPECT_EQ(x, 2);
    Run(0.75f);  // 0.5 s into the tween
    // One second has passed, half of it delay, so the tween is halfway from 2 to 10. Had it read
    // its start at creation, x would be 5.
    EXPECT_FLOAT_EQ(x, 6);
    Run(0.5f);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // Stepping on after the end must not complete the tween a second time.
    Run(1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, RelativeTweensBlendWithEachOtherAndWithOutsideWrites) {
    float x = 0;
    LinearBy(&x, 1, 1);
    LinearBy(&x, 2, 0.5f);
    Run(0.25f);
    // After 0.25 s the first tween has added a quarter of 1 and the second half of 2.
    EXPECT_FLOAT_EQ(x, 0.25f + 1);
    x += 10;  // someone else moves the value meanwhile: both deltas still add on top
    Run(1);
    // The outside 10 survives, and the two tweens add their full 1 and 2 on top of it.
    EXPECT_FLOAT_EQ(x, 13);
}

TEST_F(TweenTest, UnscaledTweensIgnoreGameTimeAndEveryTweenFollowsTheEngineScale) {
    float a = 0, b = 0;
    Linear(&a, 1, 1);
    Linear(&b, 1, 1).SetUpdate(true);
    // The first argument is scaled game time and the second is unscaled time, so only the tween
    // marked with SetUpdate(true) moves.
    Tweens::Step(0, 0.25f);  // game paused (time scale 0)
    EXPECT_EQ(a, 0);
    EXPECT_FLOAT_EQ(b, 0.25f);
    Tweens::timeScale = 2;
    Tweens::Step(0.125f, 0.125f);
    // The engine scale doubles the 0.125 step for both kinds: a goes from 0 to 0.25 and b from
    // 0.25 to 0.5.
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(TweenTest, JumpArcsOverTheLineAndLandsOnTheTarget) {
    Vec4 p{0, 1, 0, 7};
    // Two jumps of height 2 in one second take half a second each. At 0.25 s the first arc peaks
    // at 1 + 2 = 3, while x has covered a quarter of its 4 units.
    Tweens::Jump(&p, 0, GetVec, SetVec, {4, 1, 2}, 2, 2, 1).SetEase(Ease::Linear);
    Run(0.25f);  // top of the first arc
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 3);
    Run(0.25f);  // between the arcs
    EXPECT_NEAR(p.y, 1, 1e-5f);
    Run(0.5f);
    // The fourth component is still 7, so the jump leaves alone what it does not animate.
    EXPECT_EQ(p, (Vec4{4, 1, 2, 7}));
}

TEST_F(TweenTest, ShakeStaysWithinStrengthFadesAndReturnsToItsStart) {
    Vec4 p{1, 2, 3, 0};
    // Each axis has its own strength; the zero on z must keep that axis perfectly still.
    Tweens::Shake(&p, 0, GetVec, SetVec, 1, {0.5f, 1, 0});
    float early = 0, late = 0;
    for (int i = 1; i <= 60; ++i) {
        Tweens::Step(1 / 60.0f, 1 / 60.0f);
        // The final step puts the value back at its start, which is checked after the loop, so it
        // is kept out of the bounds and fade samples.
        if (i == 60) break;
        EXPECT_LE(std::fabs(p.x - 1), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(p.y - 2), 1 + 1e-5f);
        EXPECT_EQ(p.z, 3);
        float off = std::fabs(p.x - 1) + std::fabs(p.y - 2);
        // The largest offset in the first quarter is compared with the largest from step 48 on,
        // because a single sample could be near zero by chance.
        if (i <= 15) early = std::max(early, off);
        if (i >= 48) late = std::max(late, off);
    }
    EXPECT_GT(early, 0.3f);
    EXPECT_LT(late, early / 2);
    EXPECT_EQ(p, (Vec4{1, 2, 3, 0}));
}

// ---------------------------------------------------------------------------------------------
// Sequences

TEST_F(TweenTest, SequenceRunsEveryStepInOrderWhateverTheFrameLength) {
    // The lengths cover many small steps, steps that cross several entries at once, and one step
    // that swallows the whole sequence. The order of callbacks must be the same in all three.
    for (float dt : {0.1f, 0.7f, 100.0f}) {
        std::string log;
        float x = 0;
        Tween s = Tweens::Sequence();
        s.AppendCallback([&] { log += 'a'; });
        s.Append(Linear(&x, 1, 1).OnComplete([&] { log += 'x'; }));
        s.AppendCallback([&] { log += 'b'; });
        s.AppendInterval(0.5f);
        s.AppendCallback([&] { log += 'c'; });
        s.Append(Linear(&x, 5, 1).OnComplete([&] { log += 'y'; }));
        s.AppendCallback([&] { log += 'd'; });
        s.OnStepComplete([&] { log += 'S'; }).OnComplete([&] { log += 'C'; });
        // Callbacks take no time, so the length is 1 + 0.5 + 1.
        EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
        // The cap of 40 steps is ample even at 0.1 s, and it ends the loop if the sequence never
        // finishes.
        for (int i = 0; i < 40 && s.IsActive(); ++i) Tweens::Step(dt, dt);
        EXPECT_EQ(log, "axbcydSC") << "frame " << dt;
        EXPECT_EQ(x, 5);
        EXPECT_FALSE(s.IsActive());
        EXPECT_EQ(Tweens::ActiveCount(), 0) << "the appended tweens go with their sequence";
    }
}

TEST_F(TweenTest, IntervalsHoldTheNextStepBack) {
    int fired = 0;
    Tween s = Tweens::Sequence();
    s.AppendInterval(0.5f);
    s.AppendCallback([&] { ++fired; });
    Run(0.375f);
    EXPECT_EQ(fired, 0);
    // This step brings the time to exactly 0.5, and a callback sitting on that boundary must fire
    // in it.
    Run(0.125f);
    EXPECT_EQ(fired, 1);
}

TEST_F(TweenTest, TweensInASequenceReadTheirStartWhenTheSequenceReachesThem) {
    float x = 0, y = 0;
    Tween s = Tweens::Sequence();
    s.AppendInterval(1);
    s.Append(Linear(&x, 10, 1));
    Tween chain = Tweens::Sequence();
    chain.Append(Linear(&y, 1, 1));
    chain.Append(Linear(&y, 3, 1));  // starts from the first one's end, not from 0
    Run(0.5f);
    x = 4;
    Run(1);
    // At 1.5 s the tween is halfway from 4, the value set during the interval, to 10.
    EXPECT_FLOAT_EQ(x, 7);
    // The second tween is halfway from 1 to 3; had it read its start when it was appended, y would
    // be 1.5.
    EXPECT_FLOAT_EQ(y, 2);
}

TEST_F(TweenTest, JoinRunsAlongsideThePreviousTweenAndAppendWaitsForBoth) {
    float x = 0, y = 0, z = 0, w = 0;
    Tween s = Tweens::Sequence();
    s.Append(Linear(&x, 1, 1));
    // Join starts at the same time as the tween before it, so y runs from 0 to 2 s. The next
    // Append waits for the longer of the two and puts z at 2 to 3 s.
    s.Join(Linear(&y, 2, 2));
    s.Append(Linear(&z, 1, 1));
    s.Insert(0.5f, Linear(&w, 1, 0.5f));  // placed back in time, between the others
    EXPECT_FLOAT_EQ(s.Duration(), 3);
    Run(0.75f);
    EXPECT_FLOAT_EQ(w, 0.5f);
    Run(0.25f);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(w, 1);
    EXPECT_FLOAT_EQ(y, 1);
    EXPECT_EQ(z, 0);
    Run(1.5f);
    EXPECT_FLOAT_EQ(z, 0.5f);
}

// Such a sequence has no length, so even a step of zero must carry it through to completion.
TEST_F(TweenTest, SequenceOfOnlyCallbacksRunsThemAtItsFirstStep) {
    std::string log;
    Tween s = Tweens::Sequence();
    s.AppendCallback([&] { log += '1'; });
    s.AppendCallback([&] { log += '2'; });
    s.OnComplete([&] { log += 'C'; });
    EXPECT_EQ(log, "");  // never from the call that builds it
    Tweens::Step(0, 0);  // even while the game is paused
    EXPECT_EQ(log, "12C");
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, RelativeStepsOfARefusalShakeReturnHome) {
    float x = 5;
    Tween s = Tweens::Sequence();
    // The offsets sum to zero: x goes 5, 15, -5, 15, 5. Each step is relative, so each must build
    // on where the one before it ended.
    for (float dx : {10.0f, -20.0f, 20.0f, -10.0f}) s.Append(LinearBy(&x, dx, 0.1f).SetEase(Ease::InSine));
    Run(0.2f, 0.05f);
    EXPECT_NEAR(x, -5, 1e-5f);
    Run(1, 0.05f);
    EXPECT_NEAR(x, 5, 1e-5f);
}

// A tween has at most one owner, and ownership must not form a ring. A refused call leaves the
// sequence unchanged, which the durations reveal.
TEST_F(TweenTest, NestingIsRefusedWhenItWouldShareOrLoopATween) {
    float x = 0;
    Tween t = Linear(&x, 1, 1);
    Tween a = Tweens::Sequence(), b = Tweens::Sequence();
    a.Append(t);
    b.Append(t);  // already owned by `a`
    EXPECT_FLOAT_EQ(b.Duration(), 0);
    // This one is allowed: b takes over a, and with it a's length of 1. From here b alone is top
    // level, and stepping it drives t through a.
    b.Append(a);
    a.Append(b);  // would contain itself
    a.Append(a);
    EXPECT_FLOAT_EQ(a.Duration(), 1);
    EXPECT_FLOAT_EQ(b.Duration(), 1);
    Run(2);
    EXPECT_EQ(x, 1);
}

// ---------------------------------------------------------------------------------------------
// Loops

struct LoopCase {
    // The expected values are the same for a bare tween and for one wrapped in a sequence.
    LoopType type;
    float at1_25;  // value 1.25 s in
    float last;    // value after the third cycle
};

// The bool tells whether the looping tween is wrapped in a sequence, giving six combinations with
// the three loop types.
class TweenLoops : public TweenTest, public ::testing::WithParamInterface<std::tuple<LoopCase, bool>> {};

TEST_P(TweenLoops, ThreeCyclesOfATweenAloneOrInASequence) {
    auto [c, inSequence] = GetParam();
    float x = 0;
    int steps = 0, completes = 0;
    Tween t = Linear(&x, 1, 1);
    // The handle now names the sequence, so the loops and callbacks set below belong to it and not
    // to the tween inside.
    if (inSequence) t = Tweens::Sequence().Append(t);
    t.SetLoops(3, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
    Run(1.25f);
    // At 1.25 s the second cycle is a quarter done: Restart gives 0.25, Yoyo runs back to 0.75,
    // and Incremental continues from 1 to 1.25.
    EXPECT_FLOAT_EQ(x, c.at1_25);
    EXPECT_EQ(steps, 1);
    Run(1.75f);
    // Yoyo ends at 1 because its third cycle runs forward again, while Incremental has gained 1
    // per cycle.
    EXPECT_FLOAT_EQ(x, c.last);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
}

INSTANTIATE_TEST_SUITE_P(Types, TweenLoops,
                         ::testing::Combine(::testing::Values(LoopCase{LoopType::Restart, 0.25f, 1},
                                                              LoopCase{LoopType::Yoyo, 0.75f, 1},
                                                              LoopCase{LoopType::Incremental, 1.25f, 3}),
                                            ::testing::Bool()));

TEST_F(TweenTest, LoopingSequenceRunsItsCallbacksOncePerCycle) {
    struct Case {
        LoopType type;
        const char* log;
    };
    // A Yoyo cycle that runs backwards meets the callbacks in reverse, hence "ba" in the middle.
    // The bar marks the end of each cycle.
    for (Case c : {Case{LoopType::Restart, "ab|ab|ab|"}, Case{LoopType::Yoyo, "ab|ba|ab|"}}) {
        std::string log;
        Tween s = Tweens::Sequence();
        s.AppendCallback([&] { log += 'a'; });
        s.AppendInterval(1);
        s.AppendCallback([&] { log += 'b'; });
        s.SetLoops(3, c.type).OnStepComplete([&] { log += '|'; });
        Run(5, 0.25f);
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(TweenTest, EndlessLoopsKeepGoingUntilKilled) {
    float x = 0;
    int steps = 0;
    Tween t = Linear(&x, 1, 0.5f).SetLoops(-1).OnStepComplete([&] { ++steps; });
    Run(5);
    // Ten cycles of half a second fit into 5 s, and each is reported once.
    EXPECT_EQ(steps, 10);
    EXPECT_TRUE(t.IsPlaying());
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    Run(1);
    EXPECT_EQ(steps, 10);
}

// ---------------------------------------------------------------------------------------------
// Kill, pause, play

TEST_F(TweenTest, KillByIdAndByTargetReachTopLevelTweensOnly) {
    float x = 0, y = 0, owner = 0;
    Tween a1 = Linear(&x, 1, 1).SetId("a");
    Tween a2 = Linear(&y, 1, 1).SetId("a");
    Tween b = Linear(&y, 1, 1).SetId("b");
    Tween seqA = Tweens::Sequence().SetId("a");
    seqA.Append(Linear(&x, 1, 1).SetId("a"));
    // Counts a1, a2 and seqA. The tween inside seqA carries the same id but is not counted, as it
    // belongs to its sequence.
    EXPECT_EQ(Tweens::KillById(HashId("a")), 3);
    EXPECT_FALSE(a1 || a2 || seqA);
    EXPECT_TRUE(b.IsActive());

    Tween byCtx = Linear(&x, 1, 1);
    Tween retargeted = Linear(&x, 1, 1).SetTarget(&owner);
    Tween untargetedSeq = Tweens::Sequence().Append(Linear(&x, 1, 1));
    Tween ownedSeq = Tweens::Sequence().SetTarget(&owner);
    // A float tween is found by the address it animates unless SetTarget replaced it. The tween
    // nested in untargetedSeq animates x too, yet it is not reached, and its sequence lives on.
    EXPECT_EQ(Tweens::KillByTarget(&x), 1);
    EXPECT_FALSE(byCtx.IsActive());
    EXPECT_TRUE(retargeted && untargetedSeq && ownedSeq);
    EXPECT_EQ(Tweens::KillByTarget(&owner), 2);
    EXPECT_TRUE(untargetedSeq.IsActive());
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndFirst) {
    float x = 0;
    int completed = 0, killed = 0;
    Tween t = Linear(&x, 3, 1).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    // The true asks for completion before the kill, so x lands on 3 and OnComplete runs although
    // no step was ever taken.
    Tweens::KillByTarget(&x, true);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    t.Kill();  // dead already: nothing more runs
    EXPECT_EQ(killed, 1);
}

TEST_F(TweenTest, StaleHandleDoesNotTouchTheTweenThatReusedItsSlot) {
    float x = 0;
    Tween old = Linear(&x, 1, 1);
    old.Kill();
    Tween fresh = Linear(&x, 2, 1);
    // Without slot reuse the rest of the test would prove nothing, so it stops here if the slots
    // differ.
    ASSERT_EQ(fresh.Slot(), old.Slot());
    old.Kill();
    old.Pause();
    EXPECT_FALSE(old.IsActive());
    // Still playing means that neither the old handle's Kill nor its Pause reached the new tween.
    EXPECT_TRUE(fresh.IsPlaying());
}

TEST_F(TweenTest, KillingFromInsideCallbacksIsSafe) {
    // The running sequence kills itself: nothing after that step runs.
    {
        std::string log;
        float x = 0;
        Tween s = Tweens::Sequence();
        s.AppendCallback([&] {
            log += '1';
            s.Kill();
        });
        s.AppendCallback([&] { log += '2'; });
        s.Append(Linear(&x, 1, 1));
        s.OnComplete([&] { log += 'C'; }).OnKill([&] { log += 'K'; });
        Run(2);
        // The kill callback still runs, but the remaining steps and the completion are dropped
        // even though the sequence was in the middle of a step.
        EXPECT_EQ(log, "1K");
        EXPECT_EQ(x, 0);
    }
    // A tween's completion kills one stepped later in the same frame: it does not move again.
    {
        float x = 0, y = 0;
        Tween later;
        // The handle is captured by reference and filled in afterwards, because the victim must be
        // created second to be stepped second.
        Linear(&x, 1, 0.25f).OnComplete([&] { later.Kill(); });
        later = Linear(&y, 1, 1);
        Run(0.25f);
        EXPECT_FALSE(later.IsActive());
        // The victim moved in the first step only; in the second it was killed before its turn
        // came.
        EXPECT_FLOAT_EQ(y, 0.125f);
    }
    // An endless loop stops itself; a callback clears everything.
    {
        int steps = 0;
        float x = 0;
        Tween loop;
        // The handle is declared first and assigned separately so that the lambda can refer to it.
        loop = Linear(&x, 1, 0.125f).SetLoops(-1).OnStepComplete([&] {
            if (++steps == 3) loop.Kill();
        });
        // The delayed callback clears all tweens from within a step, including the 5 s one, which
        // could not have ended by itself within the 2 s run.
        Tweens::Sequence().AppendCallback([] { Tweens::KillAll(); }).SetDelay(1);
        Linear(&x, 1, 5);
        Run(2);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

TEST_F(TweenTest, TweensMadeByACallbackStartAtTheNextStep) {
    float y = 0;
    Tween made;
    Tweens::Sequence().AppendCallback([&] { made = Linear(&y, 1, 1); });
    Tweens::Step(0.5f, 0.5f);
    ASSERT_TRUE(made.IsActive());
    // A tween born in the middle of a step must not consume that step's time, or its progress
    // would depend on where in the pass it was created.
    EXPECT_EQ(made.Elapsed(), 0);
    Tweens::Step(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
}

TEST_F(TweenTest, PauseAndPlayByIdAndTargetHoldAndResumeWholeSequences) {
    float x = 0, y = 0, owner = 0;
    Tween a = Linear(&x, 1, 1).SetId("timer");
    Tween s = Tweens::Sequence().SetTarget(&owner);
    s.Append(Linear(&y, 1, 1));
    Run(0.25f);
    // The result counts the tweens whose state changed, which is why repeating the call gives 0.
    EXPECT_EQ(Tweens::PauseById(HashId("timer")), 1);
    EXPECT_EQ(Tweens::PauseById(HashId("timer")), 0);  // already paused
    EXPECT_EQ(Tweens::PauseByTarget(&owner), 1);
    EXPECT_FALSE(a.IsPlaying() || s.IsPlaying());
    EXPECT_TRUE(a.IsActive());
    Run(0.5f);
    // Half a second went by on pause without effect. After resuming, another 0.25 s brings both
    // values to 0.5, with no jump to catch up.
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, 0.25f);
    EXPECT_EQ(Tweens::PlayById(HashId("timer")), 1);
    EXPECT_EQ(Tweens::PlayByTarget(&owner), 1);
    Run(0.25f);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.5f);
}

TEST_F(TweenTest, RestartGoesBackToTheStartValues) {
    float x = 0, y = 0;
    Tween s = Tweens::Sequence();
    // With auto-kill off, the finished sequence stays alive, so the handle can still be queried
    // and restarted.
    s.Append(Linear(&x, 1, 1)).Append(LinearBy(&y, 2, 1)).SetAutoKill(false);
    Run(3);
    EXPECT_TRUE(s.IsComplete());
    EXPECT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 2);
    s.Restart();
    // Restart puts the values back at once, without waiting for a step, and the relative tween's
    // gain is taken back as well.
    EXPECT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 0);
    Run(1.5f);
    EXPECT_EQ(x, 1);
    // 1.5 s after the restart, the second tween is half done and has added 1 of its 2.
    EXPECT_FLOAT_EQ(y, 1);
}

// ---------------------------------------------------------------------------------------------
// Allocation

// One run's worth of animation: plain, relative and sequenced tweens, ids, targets, callbacks that
// make more tweens, and kills midway.
void Churn(float* values, int count) {
    // Static, so the callbacks can count without capturing anything.
    static int fired = 0;
    for (int i = 0; i < count; ++i) {
        float* v = &values[i];
        switch (i % 5) {
            case 0:
                Tweens::Float(v, 1, 0.5f).SetEase(Ease::OutElastic, 0, 0.6f).OnComplete([v] { *v = 0; });
                break;
            case 1:
                Tweens::By(v, 0, GetFloat, SetFloat, {1, 0, 0, 0}, 0.25f).SetLoops(3, LoopType::Yoyo);
                break;
            case 2: {
                Tween s = Tweens::Sequence().SetId("churn").SetTarget(v);
                s.AppendInterval(0.1f);
                s.Append(Tweens::Float(v, 2, 0.2f));
                s.Join(Tweens::Jump(v, 0, GetFloat, SetFloat, {}, 1, 2, 0.2f));
                // Makes a new tween while the engine is stepping, so creation in the middle of a
                // pass is part of the load.
                s.AppendCallback([v] { Tweens::Float(v, 0, 0.1f); });
                s.OnStepComplete([] { ++fired; });
                break;
            }
            case 3:
                Tweens::Sequence().AppendCallback([] { ++fired; }).SetLoops(2);
                break;
            case 4:
                Tweens::Virtual(0.3f, [v](float t) { *v = t; }).SetId("virtual");
                break;
        }
    }
    // Up to 120 frames make 2 s; the longest entry, three cycles of 0.25 s, needs only 0.75 s. The
    // loop leaves as soon as nothing is active.
    for (int frame = 0; frame < 120 && Tweens::ActiveCount() > 0; ++frame) {
        Tweens::Step(1 / 60.0f, 1 / 60.0f);
        // Six steps, or 0.1 s, have passed, so the 0.3 s virtual tweens are cut off while running.
        if (frame == 5) Tweens::KillById(HashId("virtual"));
        // Index 2 falls under case 2, so this kills a whole sequence shortly after its interval
        // has ended.
        if (frame == 6) Tweens::KillByTarget(&values[2]);
    }
}

TEST_F(TweenTest, CreatingSteppingAndFinishingAThousandTweensAllocatesNothingAfterWarmUp) {
    static float values[1000];
    // The first run grows whatever storage the engine keeps; the second, identical run must then
    // manage with that storage alone.
    Churn(values, 1000);
    // Tweens left alive would still hold slots and distort the second run.
    ASSERT_EQ(Tweens::ActiveCount(), 0);
    int capacity = Tweens::Capacity();
    const size_t before = testing_alloc::Count();
    Churn(values, 1000);
    EXPECT_EQ(testing_alloc::Count() - before, 0u);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(Tweens::Capacity(), capacity);
}

}  // namespace

// Reduced motion: springy curves stay inside their ends, plain curves are untouched.
TEST(CalmEases, SpringyCurvesPlayAsPlainCubicsAndNothingOvershoots) {
    using engine::Ease;
    // While calm eases are on, the first curve must give the same values as the second; OutQuad is
    // paired with itself because it has no spring to remove.
    struct Case {
        Ease ease, plain;
    };
    // This is a global switch outside the fixture's reset, so it has to be turned off again below
    // or later tests would see calmed curves.
    engine::SetCalmEases(true);
    for (const Case& c : {Case{Ease::OutElastic, Ease::OutCubic}, Case{Ease::InBack, Ease::InCubic},
                          Case{Ease::InOutBounce, Ease::InOutCubic}, Case{Ease::OutQuad, Ease::OutQuad}}) {
        // The bound lies slightly above 1 so that rounding in the repeated additions does not drop
        // the last sample.
        for (float t = 0; t <= 1.0001f; t += 0.05f) {
            const float v = engine::Evaluate(c.ease, t, 0, 0.6f);
            EXPECT_FLOAT_EQ(v, engine::Evaluate(c.plain, t)) << static_cast<int>(c.ease) << " at " << t;
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
    engine::SetCalmEases(false);
    float top = 0;
    for (float t = 0; t <= 1; t += 0.01f) top = std::max(top, engine::Evaluate(Ease::OutElastic, t, 0, 0.6f));
    EXPECT_GT(top, 1.0f) << "without reduced motion the elastic curve springs past its end";
}
