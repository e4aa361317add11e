// The revive offer: the count-down and the close delay, the declined and the refused video, the
// revive itself, and the progress shown in whole percent.
#include "ScreensFixture.h"
#include "economy/ControllerMissions.h"
#include "economy/Mission.h"
#include "engine/Log.h"

class ReviveScreen : public ScreensFixture {
protected:
    void Open() {
        c->state = State::LOSE;
        Enter(State::REVIVE);
        revive->Show();
    }
};

TEST(RevivePercent, WholePercentOfTheProgress) {
    const struct {
        float progress;
        int percent;
    } cases[] = {{0, 0}, {0.437f, 43}, {0.5f, 50}, {0.999f, 99}, {1, 100}, {0.29f, 29}, {0.57f, 57}};
    for (const auto& k : cases) EXPECT_EQ(Screens::Revive::PercentOf(k.progress), k.percent) << k.progress;
}

TEST_F(ReviveScreen, ClosesByItselfAfterTheRingAndTheCloseButtonWaitsForItsDelay) {
    RemoteConfig::Parameters::Default("revive_progress", std::string("5"));
    counter->ResetLevelProgress(1000);
    counter->OnProgress(437);
    Open();
    EXPECT_EQ(Shown(revive->texts.complete), "43%");

    Button* close = revive->buttons.close;
    Seconds(3.5);
    EXPECT_FALSE(close->IsInteractable()) << "3 s delay plus the 0.6 s fade";
    Seconds(0.2);
    EXPECT_TRUE(close->IsInteractable());

    Seconds(5.4 - 3.7);
    EXPECT_GT(Node_Progress::GetProgress(revive->decoration2), 0.01f);
    EXPECT_EQ(c->state, State::REVIVE);
    Seconds(0.3);  // 5.7 s: the ring ran out at 5.6 s and the screen is on its way out
    Seconds(0.4);
    EXPECT_FALSE(revive->IsCreated());
    EXPECT_EQ(c->state, State::FINISH);
}

TEST_F(ReviveScreen, DeclineEndsInFinishOrInTheMissionRewardFirst) {
    Open();
    Seconds(4);
    revive->OnClose();
    Seconds(0.5);
    EXPECT_EQ(c->state, State::FINISH);

    // With the current mission complete its reward popup comes first; its close enters FINISH.
    auto* missions = Extra<ControllerMissions>("ControllerMissions");
    missions->mission = std::make_shared<Mission>(c, 1);
    missions->mission->state = Mission::State::COMPLETE;
    c->controllers.mission = missions;
    auto* reward = Extra<ShownPopup>("CurrencyMission");
    c->popups.currency.mission = reward;
    Open();
    Seconds(4);
    revive->OnClose();
    Seconds(0.5);
    EXPECT_TRUE(reward->IsCreated());
    EXPECT_EQ(c->state, State::REVIVE);
}

TEST_F(ReviveScreen, RefusedVideoShakesAndLeavesAsIfDeclined) {
    ScreenServices::Scripted().video = 0;
    Open();
    Seconds(1.8);
    const float x = At(revive->buttons.action).x;
    revive->OnAction();
    Seconds(0.15);
    EXPECT_NE(At(revive->buttons.action).x, x) << "shaking";
    EXPECT_EQ(c->state, State::REVIVE);
    Seconds(0.3);
    EXPECT_NEAR(At(revive->buttons.action).x, x, 0.01f);
    Seconds(0.5);
    EXPECT_EQ(c->state, State::FINISH);
}

TEST_F(ReviveScreen, WatchedVideoRevivesIntoAPausedPrepareAndTheCountDownStops) {
    RemoteConfig::Parameters::Default("revive_progress", std::string("2"));
    ScreenServices::Scripted().video = 1;
    Open();
    Seconds(1);
    revive->OnAction();
    revive->OnAction();  // a second press while the first is served changes nothing
    Seconds(0.25);
    EXPECT_TRUE(env->foreground->IsCreated());
    EXPECT_NEAR(Node_Color::GetFade(env->foreground), 1, 1e-3f);
    Seconds(0.4);
    EXPECT_EQ(c->state, State::PREPARE);
    EXPECT_TRUE(c->IsPause()) << "the prepare screen's exit resumes the run";
    EXPECT_EQ(std::count(c->entered.begin(), c->entered.end(), State::PREPARE), 1);
    Seconds(0.3);
    EXPECT_FALSE(env->foreground->IsCreated());
    EXPECT_NEAR(Node_Color::GetFade(env->background), 0.8f, 1e-3f);
    Seconds(3);
    EXPECT_EQ(c->state, State::PREPARE) << "the stopped ring does not close the offer later";
}

TEST_F(ReviveScreen, OfferedAgainAfterARevivedRunIsLost) {
    ScreenServices::Scripted().video = 1;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Open();
        Seconds(1);
        revive->OnAction();
        Seconds(1);
        EXPECT_EQ(c->state, State::PREPARE);
        c->Resume();
    }
}

// The count-down stops while a video is asked for: a vendor that never answers must not keep the
// player on the offer for ever, and an answer after the timeout changes nothing.
TEST_F(ReviveScreen, AVideoRequestWithoutAnAnswerTimesOut) {
    ScreenServices::Scripted().video = 2;
    Open();
    Seconds(1);
    revive->OnAction();
    Seconds(Screens::Revive::kAnswerTimeout - 2);
    EXPECT_EQ(c->state, State::REVIVE);
    Seconds(3);
    EXPECT_EQ(c->state, State::FINISH);
    EXPECT_TRUE(engine::Log::Contains("REVIVE: no answer to the video request"));
}

// A remote count-down of a day is held to its range: the offer still closes by itself.
TEST_F(ReviveScreen, ARemoteCountDownPastItsRangeIsClamped) {
    RemoteConfig::Parameters::Default("revive_progress", std::string("86400"));
    RemoteConfig::Parameters::Default("revive_btn_close_delay", std::string("-5"));
    Open();
    Seconds(Screens::Revive::kMaxProgress + 1.5f);
    EXPECT_EQ(c->state, State::FINISH);
}
