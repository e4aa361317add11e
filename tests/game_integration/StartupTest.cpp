// The whole game, headless in fixed steps: from launch to the menu, what the start-up stores and
// logs, and a second launch on the same profile.
#include <gtest/gtest.h>

#include <filesystem>

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "framework/Storage.h"
#include "gameplay/ControllerSongs.h"
#include "scene/GameHarness.h"

using State = Controller::State;

namespace {
constexpr double kWall = 1767225600;  // the harness's wall clock at boot
}

TEST(Startup, ReachesMenuAfterTheStartSequence) {
    GameHarness game;
    ASSERT_TRUE(game.Boot()) << game.Error();
    EXPECT_EQ(game.State(), State::NONE);
    EXPECT_EQ(game.GetController()->GetScreenName(), "loading");

    // 0.5 s before the song load; the packaged song calls back 0.15 s after the loading popup
    // shows and its audio is read within the frame; 2 s later the popup hides after a 1 s pause
    // and is gone 0.3 s after that: MENU at 3.95 s.
    ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
    EXPECT_NEAR(game.GameTime(), 3.95, 0.03);

    auto states = game.Events("state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["from"], "NONE");
    EXPECT_EQ(states[0]["to"], "MENU");
    EXPECT_EQ(game.GetController()->GetScreenName(), "menu");
    EXPECT_TRUE(game.GetController()->startupDone);

    auto* songs = game.GetController()->controllers.songs;
    ASSERT_NE(songs, nullptr);
    ASSERT_NE(songs->source, nullptr);
    EXPECT_NE(songs->source->clip, nullptr) << "the first song's audio is in the music source";

    // The settings object's start-up ran first and counted the session.
    EXPECT_TRUE(engine::Log::Contains("Applicaion started with following settings:"));
    EXPECT_TRUE(engine::Log::Contains("Session: 1"));
    EXPECT_EQ(Storage::GetInt("tr.session"), 1);
    // First launch: the promotion falls due a minute later.
    EXPECT_EQ(Storage::GetInt("promotion.time"), static_cast<int32_t>(kWall) + 60 - 86400);
    // Entering the menu counts a game and the first start picks plate texture 6.
    EXPECT_EQ(game.GetController()->counter->values.games, 1);
    EXPECT_EQ(Storage::GetInt("skin_plate_index_begin"), 6);
}

TEST(Startup, SecondLaunchKeepsTheFirstLaunchStamp) {
    std::string profile;
    {
        GameHarness game;
        GameHarness::Options o;
        o.keepProfile = true;
        ASSERT_TRUE(game.Boot(o)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
        profile = game.ProfileDir();
    }
    GameHarness game;
    GameHarness::Options o;
    o.profileDir = profile;
    o.wallClock = kWall + 3600;
    ASSERT_TRUE(game.Boot(o)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
    EXPECT_EQ(Storage::GetInt("tr.session"), 2);
    EXPECT_EQ(Storage::GetInt("promotion.time"), static_cast<int32_t>(kWall) + 60 - 86400);
    std::filesystem::remove_all(profile);
}
