/*
 * Exercises the helpers that build tween sequences on a node, and the named timers of Pause. The
 * first helper call on a node opens a sequence, later ones append to it, and Sequence closes it
 * and leaves it running in the node's list; the next helper then opens another that plays in
 * parallel. The tests advance time in uneven slices and look between the expected events, so that
 * a frame of rounding does not matter.
 */
#include <vector>

#include "FrameworkFixture.h"
#include "framework/Node.h"
#include "framework/Pause.h"
#include "framework/Tweens.h"

namespace {

class Animated : public Node {
public:
    std::vector<int> log;
    // Written the way game classes write their step lists.
    void Appear() {
        // Steps add up on one timeline: the first callback comes at 0.5 s and the move takes the
        // next 0.5 s, so the second comes at 1.0 s.
        Delay(this, 0.5f);
        Finish(this, [this] { log.push_back(1); });
        Move(this, 0.5f, 10, 0, 0).SetEase(engine::Ease::OutSine);
        Finish(this, [this] { log.push_back(2); });
        Sequence(this);
    }
    // A step list written inside a callback that does not capture this node.
    void MoveLater(Animated* other) {
        Delay(this, 0.2f);
        // The inner helpers get other as their target, so their steps go into that node's sequence
        // and not into the one running this callback.
        Finish(this, [other] {
            Move(other, 0.2f, 3, 0, 0);
            Sequence(other);
        });
        Sequence(this);
    }
};

using TweenHelpersTest = FrameworkTest;

TEST_F(TweenHelpersTest, StepsOfOneSequenceRunInOrder) {
    auto* n = Make<Animated>("n");
    n->Create(true);
    n->Appear();
    EXPECT_FALSE(n->sequence.IsActive());  // closed
    ASSERT_EQ(n->sequences.size(), 1u);

    Run(0.4f);
    EXPECT_TRUE(n->log.empty());
    Run(0.2f);
    EXPECT_EQ(n->log, (std::vector<int>{1}));
    // At about 0.6 s the move is under way but has not arrived.
    EXPECT_LT(n->gameObject->transform.localPosition.x, 10);
    Run(0.5f);
    EXPECT_EQ(n->log, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(n->gameObject->transform.localPosition.x, 10);
    EXPECT_EQ(n->GetTween().IsActive(), false);  // the move is over
}

TEST_F(TweenHelpersTest, CallbacksCanStartStepListsOnOtherNodes) {
    auto* a = Make<Animated>("a");
    auto* b = Make<Animated>("b");
    a->Create(true);
    b->Create(true);
    a->MoveLater(b);
    Run(0.3f);
    // The outer delay ended at 0.2 s, so b has its own sequence by now, due to finish near 0.4 s.
    EXPECT_EQ(b->sequences.size(), 1u);
    Run(0.3f);
    EXPECT_FLOAT_EQ(b->gameObject->transform.localPosition.x, 3);
}

TEST_F(TweenHelpersTest, ClosingASequenceMakesTheNextHelperOpenAParallelOne) {
    auto* n = Make<Animated>("n");
    n->Create(true);
    std::vector<int> log;
    // Without a closing call, helpers keep appending: 1 fires after 0.3 + 0.3 s.
    Delay(n, 0.3f);
    Delay(n, 0.3f);
    Finish(n, [&] { log.push_back(1); });
    Sequence(n);
    Delay(n, 0.3f);
    Finish(n, [&] { log.push_back(2); });
    Sequence(n);
    // Nothing is open at this point, so the call adds no third sequence.
    Spawn(n);
    EXPECT_EQ(n->sequences.size(), 2u);

    // Both sequences started together: the later one fires at 0.3 s and the first only at 0.6 s,
    // hence the order 2, 1.
    Run(0.4f);
    EXPECT_EQ(log, (std::vector<int>{2}));
    Run(0.3f);
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
}

TEST_F(TweenHelpersTest, NamedLoopingSequenceCompletesEachCycleAndStopsByName) {
    auto* n = Make<Animated>("n");
    n->Create(true);
    int cycles = 0;
    Delay(n, 0.2f);
    Name(n, "blink");
    Loops(n, 3, engine::LoopType::Restart);
    // Runs at the end of each cycle, not once at the end: three cycles of 0.2 s are over after 0.6
    // s.
    Complete(n, [&] { ++cycles; });
    Sequence(n);
    Delay(n, 5.0f);
    Name(n, "other");
    Sequence(n);

    Frame();
    EXPECT_TRUE(n->GetTween("blink").IsActive());
    EXPECT_FALSE(n->GetTween("missing").IsActive());
    Run(1.0f);
    EXPECT_EQ(cycles, 3);
    EXPECT_FALSE(n->GetTween("blink").IsActive());  // finished: no longer playing

    n->StopTween("other");
    EXPECT_FALSE(n->GetTween("other").IsActive());
    // Stopping by name also takes the sequence out of the node's list.
    for (const engine::Tween& s : n->sequences) EXPECT_NE(s.Id(), engine::HashId("other"));
}

TEST_F(TweenHelpersTest, ColourHelpersPickTheFirstPartPresent) {
    auto* ui = Make<Animated, engine::CanvasGroup, engine::Image, engine::UIText>("ui");
    ui->Create(true);
    // The canvas group is chosen ahead of the image and the text, which keep their own alpha.
    Fade(ui, 0.1f, 0.25f);
    Color(ui, 0.1f, engine::Color{1, 0, 0, 1});  // no camera, sprite or mesh: the image
    Sequence(ui);
    auto* bare = Make<Animated>("bare");
    // This node has no part to draw with, so the helpers return an inactive tween and do not fail.
    EXPECT_FALSE(Fade(bare, 0.1f, 0).IsActive());
    EXPECT_FALSE(Color(bare, 0.1f, engine::Color::Black()).IsActive());

    Run(0.5f);
    EXPECT_FLOAT_EQ(ui->components.canvasRenderer->alpha, 0.25f);
    EXPECT_EQ(ui->components.imageRenderer->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(ui->components.text->color, engine::Color::White());
}

TEST_F(TweenHelpersTest, RelativeMovesOnUiBlendOnTheAnchoredPosition) {
    auto* ui = Make<Animated, engine::RectTransform>("ui");
    ui->Create(true);
    ui->components.rectTransform->anchoredPosition = {100, 0};
    MoveBy(ui, 0.5f, 0, 50);
    Sequence(ui);
    // Both moves run at once and each adds its own offset: x goes 100 + 20 = 120 and y goes 0 + 50
    // = 50. A move towards a fixed end point would overwrite the other.
    MoveBy(ui, 0.5f, 20, 0);
    Sequence(ui);
    Run(1.0f);
    EXPECT_NEAR(ui->components.rectTransform->anchoredPosition.x, 120, 1e-3);
    EXPECT_NEAR(ui->components.rectTransform->anchoredPosition.y, 50, 1e-3);
    EXPECT_EQ(ui->gameObject->transform.localPosition, (engine::Vec3{0, 0, 0}));
}

TEST_F(TweenHelpersTest, NamedTimersDelayRepeatPauseAndStop) {
    int fired = 0, ticks = 0, stopped = 0;
    Pause::Delay(0.5f, "timer.a", [&] { ++fired; });
    Pause::Repeat(3, 0.25f, "timer.b", [&] { ++ticks; });
    Pause::Delay(0.1f, "timer.c", [&] { ++stopped; });
    // Stopped before any frame has run, so its callback must not fire at all.
    Pause::Stop("timer.c");
    // A Repeat given 0 here starts no timer, so it cannot disturb the tick count.
    EXPECT_FALSE(Pause::Repeat(0, "timer.d", [&] { ++ticks; }).IsActive());

    Run(0.3f);
    EXPECT_EQ(ticks, 1);
    // Paused after 0.3 s of its 0.5 s. The next second does not count, and after Resume the
    // remaining 0.2 s fit into the last run.
    Pause::P("timer.a");
    Run(1.0f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(ticks, 3);
    Pause::Resume("timer.a");
    Run(0.3f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(stopped, 0);
}

}  // namespace
