// Ads in the running (headless) game with the house provider: the interstitial after a run and
// the revive video. The game must stand still under the card and carry on after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "application/Controller.h"
#include "engine/Clock.h"
#include "engine/Components.h"
#include "framework/Button.h"
#include "framework/Storage.h"
#include "platform/Ad.h"
#include "platform/Settings.h"
#include "platform/providers/HouseAdProvider.h"
#include "scene/GameHarness.h"
#include "screens/Process.h"
#include "screens/Revive.h"

namespace {

using State = Controller::State;

// Each test gets a fresh fixture, so the harness, the provider pointer and the settings file
// belong to one test alone. SetUp leaves the game in MENU with the house provider found; a fatal
// failure there skips the test body, while TearDown still runs.
class AdFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side from overwriting
        // each other's answer.
        remote_ = std::filesystem::temp_directory_path() /
                  ("tappori_ads_remote_" + std::to_string(::getpid()) + ".json");
        // Every finished run may show an interstitial.
        std::ofstream(remote_) << R"({"ad_interstitial_frequency": 1, "ab_fs_new_logic": 0})";
        // The temporary stream above has closed the file by now, so the whole answer is on disk
        // before the address is set and the game boots. The address outlives the fixture, which is
        // why TearDown clears it.
        Settings::SetRemoteConfigUrl("file://" + remote_.string());
        GameHarness::Options o;
        o.online = true;
        o.seed = 4;
        ASSERT_TRUE(game.Boot(o)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
        house = dynamic_cast<HouseAdProvider*>(Ad::GetProvider());
        ASSERT_NE(house, nullptr);
    }
    void TearDown() override {
        Settings::SetRemoteConfigUrl("");
        // With an error code, remove reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove(remote_, ec);
    }

    // One tap starts the run from the menu and no input follows, so the run is lost by itself. A
    // failed ASSERT returns from this helper only; the caller then goes on to its own state check.
    void LoseARun() {
        game.Tap(540, 700);
        ASSERT_TRUE(game.RunUntilState(State::GAME, 2));
        ASSERT_TRUE(game.RunUntilState(State::LOSE, 60));
    }

    std::filesystem::path remote_;
    GameHarness game;
    HouseAdProvider* house = nullptr;
};

}  // namespace

TEST_F(AdFlow, InterstitialAfterARunFreezesTheGameThenLetsItGoOn) {
    LoseARun();
    ASSERT_TRUE(
        game.RunUntil([&] { return game.State() == State::REVIVE || game.State() == State::FINISH; }, 3));
    // Going to FINISH through the controller brings both branches to the same state, whether or
    // not a revive was offered.
    if (game.State() == State::REVIVE) game.GetController()->ChangeState(State::FINISH);  // declined
    ASSERT_TRUE(game.RunUntil([&] { return house->IsShowing(); }, 1)) << "no interstitial after the run";
    game.RunSeconds(1);
    EXPECT_TRUE(Ad::IsPaused());
    EXPECT_EQ(engine::Clock::timeScale, 0.0f);
    // Unseen, the card closes itself when its count-down ends.
    ASSERT_TRUE(game.RunUntil([&] { return !house->IsShowing(); }, 6));
    // The card is gone at this point; two more frames let the game take up again before the pause
    // flags and time scale are read.
    game.RunFrames(2);
    EXPECT_FALSE(Ad::IsPaused());
    EXPECT_FALSE(Ad::IsAudioPaused());
    EXPECT_EQ(engine::Clock::timeScale, 1.0f);
    EXPECT_EQ(game.State(), State::FINISH);
    EXPECT_TRUE(Storage::GetBool("Interstitial.FirstAppLaunch"));
    const auto ads = game.Events("ad");
    ASSERT_FALSE(ads.empty());
    EXPECT_EQ(ads.back().value("action", ""), "close");
}

TEST_F(AdFlow, ReviveVideoPlaysToItsEndAndTheRunGoesOn) {
    LoseARun();
    ASSERT_TRUE(game.RunUntilState(State::REVIVE, 3));
    auto* revive = game.GetController()->screens.revive;
    ASSERT_NE(revive, nullptr);
    // The watch button comes in a second after the offer. OnAction is then called directly, so
    // this test does not depend on where the button lies.
    game.RunSeconds(1);
    revive->OnAction();  // the watch button
    ASSERT_TRUE(game.RunUntil([&] { return house->IsShowing(); }, 11)) << "no rewarded video";
    EXPECT_EQ(Ad::rewardType, RewardType::revive);
    game.RunSeconds(2);
    EXPECT_TRUE(Ad::IsPaused());
    EXPECT_EQ(game.State(), State::REVIVE);
    ASSERT_TRUE(game.RunUntilState(State::PREPARE, 12));
    EXPECT_FALSE(house->IsShowing());
    EXPECT_FALSE(Ad::IsPaused());
    EXPECT_FALSE(Ad::IsAudioPaused());
    game.RunSeconds(1);
    // The popup pointer may be null, and then there is nothing left on screen to check.
    if (auto* process = game.GetController()->popups.process) {
        EXPECT_FALSE(process->IsCreated());
    }
    // Only rewarded-video events are collected, so an interstitial cannot disturb the list.
    // Comparing whole vectors checks order and number: a second request would give five entries
    // and fail.
    std::vector<std::string> steps;
    for (const auto& e : game.Events("ad"))
        if (e.value("type", "") == "incentivized") steps.push_back(e.value("action", ""));
    EXPECT_EQ(steps, (std::vector<std::string>{"request", "show", "reward", "close"}));
}
