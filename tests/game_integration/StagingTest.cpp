// The environment's staging on the whole scene: which returns to the menu rebuild the track,
// and the random ball drawn at each entry.
#include <gtest/gtest.h>

#include <set>

#include "application/Controller.h"
#include "application/Environment.h"
#include "gameplay/Elements.h"
#include "scene/GameHarness.h"

using State = Controller::State;

namespace {
// Gives 0 both for an empty pool and for one that does not exist yet.
int32_t LivePlates(Controller* c) {
    return c->elements && c->elements->plate ? c->elements->plate->Count() : 0;
}
}  // namespace

TEST(Staging, MenuAfterAGameClearsTheTrackButNotAfterTheStore) {
    GameHarness game;
    ASSERT_TRUE(game.Boot(5)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
    game.RunSeconds(0.5);
    Controller* c = game.GetController();
    ASSERT_GT(LivePlates(c), 0);

    c->ChangeState(State::STORE);
    game.RunFrames(2);
    // Counted after two frames in the store, so the comparison covers only the return to the menu.
    const int32_t before = LivePlates(c);
    c->ChangeState(State::NONE);  // back to MENU
    EXPECT_EQ(c->state, State::MENU);
    EXPECT_EQ(LivePlates(c), before);

    c->ChangeState(State::GAME);
    game.RunSeconds(1);
    c->ChangeState(State::MENU);
    // Checked before another frame runs, because the next frame already lays new plates.
    EXPECT_EQ(LivePlates(c), 0) << "the pools are cleared on the way back from a game";
    game.RunFrames(1);
    EXPECT_GT(LivePlates(c), 0) << "and the track builder lays the track again";
}

TEST(Staging, RandomBallIsDrawnAgainAtEveryEntry) {
    GameHarness game;
    ASSERT_TRUE(game.Boot(9)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
    Environment* env = game.GetController()->environment;
    // The test only makes sense while the random item is selected: selectBall holds that choice,
    // and index.ball holds the ball drawn for it.
    ASSERT_EQ(env->index.selectBall, Environment::kRandomItem);
    std::set<int32_t> balls;
    for (int i = 0; i < 20; ++i) {
        env->UpdateIndexes();
        EXPECT_NE(env->index.ball, Environment::kRandomItem);
        balls.insert(env->index.ball);
    }
    // Single draws may repeat, so twenty are collected in a set and two different balls are
    // enough.
    EXPECT_GT(balls.size(), 1u);
}
