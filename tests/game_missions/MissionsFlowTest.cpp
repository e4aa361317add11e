// Missions and the store inside the booted game: the first run of a fresh install counts for the
// current mission, and the store's defaults are in place once the menu is up.
#include <gtest/gtest.h>

#include "economy/ControllerMissions.h"
#include "economy/ControllerStore.h"
#include "framework/Storage.h"
#include "scene/GameHarness.h"

using State = Controller::State;

TEST(MissionsFlow, FirstLostRunCountsForAPlayTwoGamesMission) {
    GameHarness game;
    GameHarness::Options options;
    options.beforeBuild = [] {
        // Mission 1 as "PLAY 2 GAMES", stored before the first launch reads it.
        Storage::SetInt("missions.1", 1);
        Storage::SetInt("missions.1.type", 1);
        Storage::SetInt("missions.1.behaviour", 2);
        Storage::SetInt("missions.1.state", 1);
        Storage::SetInt("missions.1.values.complete", 2);
        Storage::SetInt("missions.1.values.currency", 30);
    };
    ASSERT_TRUE(game.Boot(options)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 20));
    Controller* controller = game.GetController();
    ControllerStore* store = controller->controllers.store;
    ControllerMissions* missions = controller->controllers.mission;
    ASSERT_TRUE(store && missions);
    EXPECT_EQ(store->GetCurrentIndex(Item::Type::SONG), 0);
    EXPECT_EQ(store->GetCurrentIndex(Item::Type::BALL), 2001);
    EXPECT_EQ(store->GetCurrentIndex(Item::Type::PLATE), 2002);
    EXPECT_EQ(missions->GetCurrentMissionDescription(), "PLAY 2 GAMES");

    game.Tap(540, 700);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 5));
    EXPECT_EQ(missions->GetCurrentMission()->values.start + missions->GetCurrentMission()->values.current, 1);
    ASSERT_TRUE(game.RunUntilState(State::FINISH, 120));
    game.RunSeconds(0.5);
    const Mission* mission = missions->GetCurrentMission();
    ASSERT_EQ(mission->index, 1);
    EXPECT_EQ(mission->state, Mission::State::NORMAL);
    EXPECT_EQ(Storage::GetInt("missions.1.values.start"), 1);
    if (controller->p == State::LOSE || controller->p == State::REVIVE) {
        EXPECT_EQ(mission->values.attempts, 1);
        EXPECT_EQ(Storage::GetInt("missions.1.values.attempts"), 1);
    }
}
