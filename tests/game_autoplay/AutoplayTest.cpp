// The autoplay driver over many runs of the headless game, online with house ads: it must answer
// the revive offer both ways, get through the finish screen and the ads, and never stall.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "application/Controller.h"
#include "framework/PopupsPopup.h"
#include "platform/Settings.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"

namespace {

using State = Controller::State;

class AutoplayRuns : public ::testing::Test {
protected:
    void SetUp() override {
        remote_ = std::filesystem::temp_directory_path() /
                  ("tappori_autoplay_remote_" + std::to_string(::getpid()) + ".json");
        // Every finished run may show an interstitial; the next-level offer comes up from half a level.
        std::ofstream(remote_)
            << R"({"ad_interstitial_frequency": 1, "ab_fs_new_logic": 0, "show_next_level": 1})";
        Settings::SetRemoteConfigUrl("file://" + remote_.string());
    }
    void TearDown() override {
        Settings::SetRemoteConfigUrl("");
        std::error_code ec;
        std::filesystem::remove(remote_, ec);
    }
    std::filesystem::path remote_;
};

std::set<std::string> Transitions(GameHarness& game) {
    std::set<std::string> seen;
    for (const auto& e : game.Events("state")) seen.insert(e.value("from", "") + ">" + e.value("to", ""));
    return seen;
}

}  // namespace

TEST_F(AutoplayRuns, AnswersRevivesFinishScreensAndAdsLikeAPlayer) {
    GameHarness game;
    GameHarness::Options o;
    o.online = true;
    o.seed = 3;
    ASSERT_TRUE(game.Boot(o)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    Autoplay::Options options;
    options.skill = 0.6f;  // loses often enough to be offered revives
    Autoplay* driver = Autoplay::Create(game.GetScene(), options);

    int runsAtOffer = -1;  // runs reported when the first finish-screen offer was taken
    auto done = [&] {
        if (runsAtOffer < 0 && driver->offersTaken > 0) runsAtOffer = driver->runsDone;
        const auto seen = Transitions(game);
        return seen.count("REVIVE>PREPARE") && seen.count("REVIVE>FINISH") && seen.count("FINISH>PREPARE") &&
               driver->runsDone >= 12 && runsAtOffer >= 0 && driver->runsDone > runsAtOffer;
    };
    ASSERT_TRUE(game.RunUntil(done, 1800))
        << "runs played: " << driver->runsDone << ", offers taken: " << driver->offersTaken;

    int interstitials = 0, rewards = 0;
    for (const auto& e : game.Events("ad")) {
        interstitials += e.value("type", "") == "interstitial" && e.value("action", "") == "show";
        rewards += e.value("type", "") == "incentivized" && e.value("action", "") == "reward";
    }
    EXPECT_GT(interstitials, 0) << "no interstitial shown between runs";

    // Every run is reported once; those that were offered a revive say how it was answered.
    const auto runs = game.Events("run");
    EXPECT_EQ(static_cast<int>(runs.size()), driver->runsDone);
    std::set<std::string> answers;
    int watched = 0;
    for (const auto& r : runs) {
        if (!r.contains("revive")) continue;
        const std::string a = r["revive"];
        EXPECT_TRUE(a == "watched" || a == "declined") << a;
        EXPECT_NE(r.value("result", ""), "complete") << "a completed level has no revive offer";
        answers.insert(a);
        watched += a == "watched";
    }
    EXPECT_EQ(answers.size(), 2u);
    // Each video the driver asked for, to revive or for an offer, was watched to its end.
    EXPECT_EQ(rewards, watched + driver->offersTaken);
}

TEST(AutoplayOffline, AVideoRefusedForWantOfNetworkIsNotAskedForAgain) {
    GameHarness game;
    GameHarness::Options o;
    o.online = false;
    o.seed = 4;
    ASSERT_TRUE(game.Boot(o)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    Autoplay::Options options;
    options.takeOffer = 100;  // always wants the present's second gift
    Autoplay::Create(game.GetScene(), options);
    ASSERT_TRUE(game.RunUntilState(State::FINISH, 300));
    game.AdvanceWallClock(10 * 60);  // the present is ready at the next finish screen
    auto* present = game.GetController()->popups.currency.present;
    ASSERT_TRUE(game.RunUntil([present] { return present->IsCreated(); }, 400));
    game.ClearEvents();
    ASSERT_TRUE(game.RunUntil([present] { return !present->IsCreated(); }, 20))
        << "the driver kept asking for a video that cannot come";
    int requests = 0;
    for (const auto& e : game.Events("ad")) requests += e.value("action", "") == "request";
    EXPECT_LE(requests, 1);
}
