// The screens in the whole headless game, driven by touches: the pause popup's way back to the
// menu leaves a run that starts from a touch running, and a watched revive video puts the ball
// back on the plate it failed on.
#include <gtest/gtest.h>

#include "application/Controller.h"
#include "framework/Button.h"
#include "gameplay/Character.h"
#include "gameplay/Plate.h"
#include "scene/GameHarness.h"
#include "screens/Pause.h"
#include "screens/Revive.h"
#include "screens/ScreenServices.h"

using State = Controller::State;

namespace {
constexpr float kPlayX = 540, kPlayY = 672;  // free of the menu's buttons
constexpr float kPauseX = 100, kPauseY = 1920 - 100;
constexpr float kPopupMenuX = 540, kPopupMenuY = 960 - 280;
constexpr float kReviveX = 540, kReviveY = 550;

int Landings(GameHarness& game) {
    return static_cast<int>(game.Events("landing").size());
}
}  // namespace

TEST(ScreensFlow, PauseThenMenuThenATouchGivesARunningGame) {
    GameHarness game;
    ASSERT_TRUE(game.Boot(3)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
    game.RunSeconds(1);
    game.Tap(kPlayX, kPlayY);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 2));
    game.RunSeconds(1);

    Controller* c = game.GetController();
    game.Tap(kPauseX, kPauseY);
    game.RunSeconds(1);
    ASSERT_TRUE(c->IsPause());
    ASSERT_TRUE(c->popups.pause->IsCreated());

    game.Tap(kPopupMenuX, kPopupMenuY);
    ASSERT_TRUE(game.RunUntilState(State::MENU, 3));
    game.ClearEvents();
    const float ballY = c->character->transform().localPosition.y;
    game.RunSeconds(1.5);
    EXPECT_FALSE(c->IsPause());
    // The menu's ball waits above the track: nothing lands and no progress is counted behind it.
    EXPECT_EQ(Landings(game), 0);
    EXPECT_FLOAT_EQ(c->character->transform().localPosition.y, ballY);

    game.ClearEvents();
    game.Tap(kPlayX, kPlayY);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 2));
    game.RunSeconds(2);
    EXPECT_FALSE(c->IsPause());
    EXPECT_GE(Landings(game), 2) << "the ball hops: the run is not frozen";
}

TEST(ScreensFlow, WatchedReviveVideoResumesFromTheFailurePlate) {
    GameHarness game;
    GameHarness::Options o;
    o.seed = 3;
    o.online = true;
    ASSERT_TRUE(game.Boot(o)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
    game.RunSeconds(1);
    game.Tap(kPlayX, kPlayY);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 2));
    ASSERT_TRUE(game.RunUntilState(State::REVIVE, 30)) << "an unsteered ball falls off";
    Controller* c = game.GetController();
    // The plate the ball was hopping to when it fell.
    ASSERT_TRUE(c->character && c->character->currentPlate);
    const int failurePlate = c->character->currentPlate->index;
    ASSERT_GT(failurePlate, 0);

    ScreenServices::Scripted().video = 1;
    game.RunSeconds(1.8);  // the video button's entrance
    game.Tap(kReviveX, kReviveY);
    ASSERT_TRUE(game.RunUntilState(State::PREPARE, 2));
    game.RunSeconds(0.5);
    EXPECT_TRUE(c->IsPause());

    game.ClearEvents();
    game.Tap(kPlayX, kPlayY);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 2));
    EXPECT_FALSE(c->IsPause());
    ASSERT_TRUE(game.RunUntil([&] { return !game.Events("landing").empty(); }, 3));
    EXPECT_EQ(game.Events("landing").front().value("plate", -2), failurePlate);
    ScreenServices::Scripted() = {};
}
