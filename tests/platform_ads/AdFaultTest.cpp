// Providers that misbehave: events twice, out of order, failures in the middle of a request, and
// the network going away during a wait. Every request must complete once, end its wait, and
// leave the game running with its sound.
#include "AdFixture.h"
#include "framework/ControllersController.h"

namespace {

// Stands in for the game and counts the calls, so that a second resume or a missing one shows up
// even when the final pause state looks right.
struct FakeController final : Controllers::Controller {
    int pauses = 0, resumes = 0;
    void OnPause() override { ++pauses; }
    void OnResume() override { ++resumes; }
};

enum class E { OPENED, STARTED, ENDED, REWARDED, CLOSED, SHOW_FAILED, SHOW_SUCCEEDED };

// The flag chooses between the two families of callbacks where both have the event. STARTED, ENDED
// and REWARDED exist only for rewarded ads and SHOW_SUCCEEDED only for interstitials; these ignore
// the flag, so a sequence must use them with the matching kind.
void Fire(AdProvider::Listener* l, bool rewarded, E e) {
    switch (e) {
        case E::OPENED:
            rewarded ? l->OnRewardedVideoAdOpened() : l->OnInterstitialAdOpened();
            break;
        case E::STARTED:
            l->OnRewardedVideoAdStarted();
            break;
        case E::ENDED:
            l->OnRewardedVideoAdEnded();
            break;
        case E::REWARDED:
            l->OnRewardedVideoAdRewarded();
            break;
        case E::CLOSED:
            rewarded ? l->OnRewardedVideoAdClosed() : l->OnInterstitialAdClosed();
            break;
        case E::SHOW_FAILED:
            rewarded ? l->OnRewardedVideoAdShowFailed("connection lost")
                     : l->OnInterstitialAdShowFailed("connection lost");
            break;
        case E::SHOW_SUCCEEDED:
            l->OnInterstitialAdShowSucceeded();
            break;
    }
}

// One scripted run: the events are delivered in order, and result is the value the single
// completion must carry.
struct Sequence {
    const char* name;
    bool rewarded;
    std::vector<E> events;
    bool result;
};

class AdFaultTest : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        Ad::SetController(&game);
        Set("ad_interstitial_fetch", "FETCH_DYNAMIC");
        Set("ad_incentivized_fetch", "FETCH_DYNAMIC");
        Connect();
    }
    // The state after any ad: nothing held by Ad, time at full speed, and as many resumes as
    // pauses. The counts may both be zero, as when a show fails before it opens.
    void ExpectGameRunning() {
        EXPECT_FALSE(Ad::IsPaused());
        EXPECT_FALSE(Ad::IsAudioPaused());
        EXPECT_EQ(engine::Clock::timeScale, 1.0f);
        EXPECT_FALSE(game.IsPause());
        EXPECT_EQ(game.pauses, game.resumes);
    }
    FakeController game;
};

}  // namespace

TEST_F(AdFaultTest, EverySequenceCompletesOnceAndLeavesTheGameRunning) {
    using enum E;
    // In these rows a rewarded ad succeeds unless its show fails, even if the reward comes late or
    // not at all. An interstitial succeeds only if SHOW_SUCCEEDED came. Events after the deciding
    // one change nothing.
    const Sequence cases[] = {
        {"rewarded in order", true, {OPENED, STARTED, ENDED, REWARDED, CLOSED}, true},
        {"rewarded closed before its reward", true, {OPENED, STARTED, CLOSED, REWARDED}, true},
        {"rewarded events twice", true, {OPENED, OPENED, REWARDED, REWARDED, CLOSED, CLOSED}, true},
        {"rewarded closed without reward", true, {OPENED, STARTED, CLOSED}, true},
        {"rewarded show failed mid-way", true, {OPENED, STARTED, SHOW_FAILED}, false},
        {"rewarded failed, then a stray close", true, {SHOW_FAILED, CLOSED}, false},
        {"rewarded opened after its close", true, {CLOSED, OPENED}, true},
        {"interstitial in order", false, {OPENED, SHOW_SUCCEEDED, CLOSED}, true},
        {"interstitial events twice", false, {OPENED, SHOW_SUCCEEDED, SHOW_SUCCEEDED, CLOSED, CLOSED}, true},
        {"interstitial show failed", false, {OPENED, SHOW_FAILED}, false},
        {"interstitial closed without showing", false, {OPENED, CLOSED}, false},
        {"interstitial opened after its close", false, {SHOW_SUCCEEDED, CLOSED, OPENED}, true},
    };
    for (const auto& s : cases) {
        SCOPED_TRACE(s.name);
        provider.rewardedAvailable = provider.interstitialReady = true;
        Calls c;
        Ad::Show(s.rewarded ? Ad::Type::INCENTIVIZED : Ad::Type::INTERSTITIAL, c.Done(), c.Progress());
        ASSERT_EQ(provider.Count(s.rewarded ? "ShowRewardedVideo" : "ShowInterstitial"), 1);
        for (E e : s.events) Fire(provider.listener, s.rewarded, e);
        // A timer left running by the finished request would go off within this time and add a
        // second entry to c.done.
        Run(12.0f);  // past every give-up timer
        // Comparing the whole list checks the value and the count together: a repeated completion
        // would make it longer.
        EXPECT_EQ(c.done, std::vector<bool>{s.result});
        EXPECT_EQ(c.progress, (std::vector<bool>{true, false}));
        ExpectGameRunning();
        // The fixture serves all the rows, so the recorded calls are cleared to let the next row
        // expect exactly one show.
        provider.calls.clear();
    }
}

TEST_F(AdFaultTest, AdPausesOnlyWhatWasRunning) {
    provider.rewardedAvailable = true;
    Calls c;
    Ad::Show(Ad::Type::INCENTIVIZED, c.Done(), c.Progress());
    provider.listener->OnRewardedVideoAdOpened();
    EXPECT_TRUE(Ad::IsPaused());
    EXPECT_TRUE(Ad::IsAudioPaused());
    EXPECT_EQ(engine::Clock::timeScale, 0.0f);
    EXPECT_TRUE(game.IsPause());
    provider.listener->OnRewardedVideoAdEnded();  // picture back, sound still off until the reward
    EXPECT_TRUE(Ad::IsAudioPaused());
    EXPECT_EQ(engine::Clock::timeScale, 1.0f);
    provider.listener->OnRewardedVideoAdRewarded();
    provider.listener->OnRewardedVideoAdClosed();
    ExpectGameRunning();

    // The player's own pause outlives an ad.
    game.Pause();
    // Reset after the player's own pause, so that what is counted from here on comes from the ad
    // alone.
    game.pauses = game.resumes = 0;
    Ad::Show(Ad::Type::INCENTIVIZED, c.Done(), c.Progress());
    provider.listener->OnRewardedVideoAdOpened();
    provider.listener->OnRewardedVideoAdRewarded();
    provider.listener->OnRewardedVideoAdClosed();
    EXPECT_TRUE(game.IsPause());
    // The ad found the game paused and so has nothing to give back; a resume here would start the
    // game behind the player's pause.
    EXPECT_EQ(game.resumes, 0);
}

TEST_F(AdFaultTest, NetworkLostDuringARewardedWaitEndsAtTheGiveUp) {
    Calls c;
    Ad::Show(Ad::Type::INCENTIVIZED, c.Done(), c.Progress());
    Run(3.0f);
    Internet::ForceStatus(Internet::Type::NONE);
    provider.rewardedAvailable = false;
    // 3.0 + 6.5 = 9.5 s since the request, still waiting: losing the network neither ends the wait
    // early nor starts it over. The next second takes it to 10.5 s, past the give-up.
    Run(6.5f);
    EXPECT_TRUE(c.done.empty());
    Run(1.0f);
    EXPECT_EQ(c.done, std::vector<bool>{false});
    EXPECT_EQ(c.progress, (std::vector<bool>{true, false}));
    EXPECT_EQ(provider.Count("ShowRewardedVideo"), 0);
    ExpectGameRunning();
}

TEST_F(AdFaultTest, ANewRequestReplacesTheWaitingOne) {
    Calls first, second;
    Ad::Show(Ad::Type::INCENTIVIZED, first.Done(), first.Progress());
    Run(4.0f);
    Ad::Show(Ad::Type::INCENTIVIZED, second.Done(), second.Progress());
    // The clock stands at 13.5 s, but the second request began at 4.0 s and has waited 9.5 s. The
    // extra second below brings it to 10.5 s and ends it.
    Run(9.5f);  // the first request's give-up time has passed; the second still waits its own
    // The replaced request is dropped without a completion, so its old timer must not report a
    // failure while the second one waits.
    EXPECT_TRUE(first.done.empty());
    EXPECT_TRUE(second.done.empty());
    Run(1.0f);
    EXPECT_EQ(second.done, std::vector<bool>{false});
    EXPECT_EQ(second.progress, (std::vector<bool>{true, false}));
}
