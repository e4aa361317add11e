// The ad policy against the scripted provider: start-up, the interstitial rules and the finish
// decision, show requests with their waits, banners, and the settings that switch ads off.
#include "AdFixture.h"
#include "platform/TrackCounter.h"

// The counters start with other values so that Connect's resets show: the games count returns to 0
// and both time stamps to -1. The user id has to reach the provider before Init, and it is the
// same id that Tracker::advertiserId returns afterwards.
TEST_F(AdTest, ConnectInitialisesTheProviderOnlyForIron) {
    Ad::counters.interstitial = 5;
    Ad::counters.lastInterstitialTime = 12;
    Ad::Connect();
    EXPECT_EQ(Ad::counters.interstitial, 0);
    EXPECT_EQ(Ad::counters.lastInterstitialTime, -1);
    EXPECT_EQ(Ad::counters.lastRewardedVideoTime, -1);
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"ValidateIntegration",
                                                        "SetUserId:scripted-advertiser", "Init:house-key"}));
    EXPECT_EQ(provider.units,
              (std::vector<AdProvider::Unit>{AdProvider::Unit::BANNER, AdProvider::Unit::REWARDED_VIDEO,
                                             AdProvider::Unit::INTERSTITIAL}));
    EXPECT_NE(provider.listener, nullptr);
    ASSERT_TRUE(Tracker::advertiserId);
    EXPECT_EQ(Tracker::advertiserId(), "scripted-advertiser");

    // A vendor text that is not exactly "IRON" is no vendor: nothing reaches the provider.
    ScriptedAdProvider other;
    Ad::SetProvider(&other);
    Set("vendor", "iron");
    Ad::Connect();
    EXPECT_TRUE(other.calls.empty());
    // Without a vendor an interstitial request still gets its answer, one false with no frames
    // run. A caller that waits for the callback would otherwise hang.
    Calls c;
    Ad::Show(Ad::Type::INTERSTITIAL, c.Done(), c.Progress());
    EXPECT_EQ(c.done, std::vector<bool>{false});
    Ad::Show(Ad::Type::BANNER);
    Ad::Fetch(Ad::Type::INTERSTITIAL);
    EXPECT_TRUE(other.calls.empty());
    Ad::SetProvider(&provider);  // `other` dies with this body; the tear-down still talks to the provider
}

TEST_F(AdTest, ConnectWithLogsDisabledSkipsTheSelfCheck) {
    settings.disableApplicationLogs = true;
    Ad::Connect();
    EXPECT_EQ(provider.Count("ValidateIntegration"), 0);
    EXPECT_EQ(provider.Count("Init:house-key"), 1);
}

// One row of inputs for AreInterstitialConditionsMet. Times are seconds on Clock::unscaledTime,
// and -1 as a last-shown time is the value Connect stores.
struct RuleCase {
    const char* name;
    int newLogic;
    bool shownBefore;  // "Interstitial.FirstAppLaunch"
    float now, lastInterstitial, lastRewarded;
    int games, frequency, beforeFirst, interval, lastRv;
    bool expected;
    const char* logFragment;  // a line the decision writes, or ""
};

// With ab_fs_new_logic at 0 the games count decides: 2 of 3 fails, 3 of 3 passes. At 1, before the
// first interstitial, play time decides: 59.5 s of 60 fails, 60 passes with 0 games. After the
// first, both time gaps count: at 100 s with stamps 60 and 90 the video gap is 10 of 30, so 100 of
// 100 games are needed instead. With both stamps at 60 the gaps are 40 and 0 games will do. Stamps
// at -1 give a gap of 30 at 29 s, which passes, and 29.5 at 28.5 s, which fails.
TEST_F(AdTest, InterstitialRuleTable) {
    const RuleCase cases[] = {
        {"games below the frequency", 0, false, 500, -1, -1, 2, 3, 0, 0, 0, false, ""},
        {"games reach the frequency", 0, false, 500, -1, -1, 3, 3, 0, 0, 0, true, ""},
        {"fresh install, under a minute", 1, false, 59.5f, -1, -1, 50, 3, 60, 0, 0, false,
         "Not showing interstitial (only played 59.5s / 60s before first interstitial)."},
        {"fresh install, the minute is inclusive", 1, false, 60, -1, -1, 0, 3, 60, 0, 0, true,
         "Showing first interstitial after 60s / 60s"},
        {"after the first: recent video, too few games", 1, true, 100, 60, 90, 5, 100, 0, 30, 30, false,
         "Time since last rewarded video ad : 10s / 30s"},
        {"after the first: recent video, enough games", 1, true, 100, 60, 90, 100, 100, 0, 30, 30, true,
         "Games played since last interstitial ad : 100 / 100"},
        {"after the first: both times passed", 1, true, 100, 60, 60, 0, 100, 0, 30, 30, true,
         "Time since last interstitial ad : 40s / 30s"},
        {"after the first: stamps at -1 count from a second before start", 1, true, 29, -1, -1, 0, 100, 0, 30,
         30, true, ""},
        {"after the first: interval not reached", 1, true, 28.5f, -1, -1, 0, 100, 0, 30, 30, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so a line logged by an earlier row could otherwise satisfy
        // the Contains check.
        engine::Log::ClearRecent();
        Set("ab_fs_new_logic", std::to_string(c.newLogic));
        Set("ad_interstitial_frequency", std::to_string(c.frequency));
        Set("ad_interstitial_before_first", std::to_string(c.beforeFirst));
        Set("ad_interstitial_interval", std::to_string(c.interval));
        Set("ad_interstitial_last_rv", std::to_string(c.lastRv));
        Storage::SetBool("Interstitial.FirstAppLaunch", c.shownBefore);
        // Setting the clock directly, with no frames run, keeps the gaps exact, so the inclusive
        // limits can be tested right at their edge.
        engine::Clock::unscaledTime = c.now;
        Ad::counters.interstitial = c.games;
        Ad::counters.lastInterstitialTime = c.lastInterstitial;
        Ad::counters.lastRewardedVideoTime = c.lastRewarded;
        EXPECT_EQ(Ad::AreInterstitialConditionsMet(), c.expected);
        if (*c.logFragment) {
            EXPECT_TRUE(engine::Log::Contains(c.logFragment));
        }
    }
}

// The frequency is set after Connect and still applies. Finishes 1 and 2 answer false at once;
// finish 3 reaches 3 of 3, puts the interstitial count back to 0 before the ad has opened, and
// leaves its callback open. The square count is not reset and stays at 3.
TEST_F(AdTest, FinishAttemptsAnInterstitialEveryThirdGame) {
    Connect();
    Set("ad_interstitial_frequency", "3");
    provider.interstitialReady = true;
    Calls c;
    for (int i = 0; i < 3; ++i) Ad::OnFinish(c.Done(), c.Progress());
    EXPECT_EQ(c.done, (std::vector<bool>{false, false}));  // the third waits for the ad's events
    EXPECT_EQ(provider.Count("ShowInterstitial"), 1);
    EXPECT_EQ(Ad::counters.interstitial, 0);
    EXPECT_EQ(Ad::counters.square, 3);

    // These events complete the waiting request with true. Progress gets a single false, with no
    // true before it, because a loaded ad needs no wait. The stored flag is the one the rule table
    // uses to tell the first interstitial from later ones.
    provider.listener->OnInterstitialAdOpened();
    provider.listener->OnInterstitialAdShowSucceeded();
    EXPECT_EQ(c.done, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(c.progress, std::vector<bool>{false});
    EXPECT_TRUE(Storage::GetBool("Interstitial.FirstAppLaunch"));
    EXPECT_EQ(provider.Count("LoadInterstitial"), 1);  // the next one is preloaded
    EXPECT_TRUE(Ad::IsPaused());
    // Closing ends the pause but must not complete the request again: done keeps one answer for
    // each of the three finishes.
    provider.listener->OnInterstitialAdClosed();
    EXPECT_EQ(c.done.size(), 3u);
    EXPECT_FALSE(Ad::IsPaused());
    EXPECT_EQ(engine::Clock::timeScale, 1.0f);
}

struct FinishCase {
    const char* name;
    const char* display;
    const char* fetch;
    bool ready;
    bool completesFalseAtOnce;
    int counterAfter;  // games counter after one finish (frequency 1)
    std::vector<std::string> providerCalls;
};

// A mode of NONE stops the attempt before the provider is asked, so the finish stays counted as 1.
// In the other rows 1 game meets the frequency of 1 and the count drops to 0, even when static
// mode finds nothing loaded: an attempt without an ad still uses up the games played.
TEST_F(AdTest, FinishDecisionByModes) {
    const FinishCase cases[] = {
        {"display NONE", "NONE", "FETCH_STATIC", true, true, 1, {}},
        {"fetch NONE", "STATIC", "NONE", true, true, 1, {}},
        {"static, nothing loaded: load one for later",
         "STATIC",
         "FETCH_STATIC",
         false,
         true,
         0,
         {"IsInterstitialReady", "LoadInterstitial"}},
        {"static, loaded",
         "STATIC",
         "FETCH_STATIC",
         true,
         false,
         0,
         {"IsInterstitialReady", "IsInterstitialReady", "ShowInterstitial"}},
        {"dynamic, loaded",
         "DYNAMIC",
         "FETCH_DYNAMIC",
         true,
         false,
         0,
         {"IsInterstitialReady", "ShowInterstitial"}},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        // The loaded rows end with a request still waiting for the ad's events, so every row
        // starts from a reset policy with the provider plugged in again afterwards, as in SetUp.
        Ad::Reset();
        Ad::SetProvider(&provider);
        Connect();
        events.clear();
        Set("ad_interstitial_display", f.display);
        Set("ad_interstitial_fetch", f.fetch);
        provider.interstitialReady = f.ready;
        Calls c;
        Ad::OnFinish(c.Done(), c.Progress());
        EXPECT_EQ(c.done, f.completesFalseAtOnce ? std::vector<bool>{false} : std::vector<bool>{});
        EXPECT_EQ(Ad::counters.interstitial, f.counterAfter);
        EXPECT_EQ(provider.calls, f.providerCalls);
        if (std::string(f.fetch) == "NONE" || std::string(f.display) == "NONE") {
            EXPECT_TRUE(events.empty());
        }
    }
}

// A watched video with dynamic interstitials clears the 2 games already counted, which puts the
// next interstitial further off. With static display the 2 remain.
TEST_F(AdTest, WatchedVideoPostponesInterstitialsOnlyWithDynamicDisplay) {
    for (const auto& [display, expected] : {std::pair{"DYNAMIC", 0}, std::pair{"STATIC", 2}}) {
        SCOPED_TRACE(display);
        Set("ad_interstitial_display", display);
        Connect();
        // This has to follow Connect, which sets the count to 0 and would hide the difference
        // between the modes.
        Ad::counters.interstitial = 2;
        provider.rewardedAvailable = true;
        Calls c;
        Ad::Show(Ad::Type::INCENTIVIZED, c.Done(), c.Progress());
        provider.listener->OnRewardedVideoAdOpened();
        provider.listener->OnRewardedVideoAdRewarded();
        provider.listener->OnRewardedVideoAdClosed();
        EXPECT_EQ(c.done, std::vector<bool>{true});
        EXPECT_EQ(Ad::counters.interstitial, expected);
    }
}

// The request checks the provider at once, then every second: 1 + 5 = 6 checks at 5.5 s, 1 + 9 =
// 10 at 9.5 s. At 10 s the wait ends with false and no eleventh check. Sampling on half seconds
// keeps the counts clear of the frame where a re-check falls. Progress brackets the wait, true at
// its start and false at its end.
TEST_F(AdTest, DynamicWaitRetriesEverySecondThenGivesUp) {
    struct Kind {
        Ad::Type type;
        const char* fetchKey;
        const char* readyCall;
        std::vector<std::string> firstEvents;
    };
    const Kind kinds[] = {
        {Ad::Type::INTERSTITIAL,
         "ad_interstitial_fetch",
         "IsInterstitialReady",
         {"fullads_enter", "fullads_retry", "fullads_load"}},
        {Ad::Type::INCENTIVIZED,
         "ad_incentivized_fetch",
         "IsRewardedVideoAvailable",
         {"videoads_enter", "videoads_retry"}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.readyCall);
        Set(k.fetchKey, "FETCH_DYNAMIC");
        Connect();
        events.clear();
        Calls c;
        Ad::Show(k.type, c.Done(), c.Progress());
        EXPECT_EQ(c.progress, std::vector<bool>{true});
        EXPECT_EQ(provider.Count(k.readyCall), 1);
        EXPECT_EQ(EventNames(), k.firstEvents);
        Run(0.5f);
        EXPECT_EQ(provider.Count(k.readyCall), 1);
        Run(5.0f);  // 5.5 s
        EXPECT_EQ(provider.Count(k.readyCall), 6);
        Run(4.0f);  // 9.5 s: all nine re-checks done, still waiting
        EXPECT_EQ(provider.Count(k.readyCall), 10);
        EXPECT_TRUE(c.done.empty());
        Run(1.0f);  // 10.5 s
        EXPECT_EQ(c.done, std::vector<bool>{false});
        EXPECT_EQ(c.progress, (std::vector<bool>{true, false}));
        EXPECT_EQ(
            Traces().back(),
            std::string(k.type == Ad::Type::INTERSTITIAL ? "interstitial" : "incentivized") + "/failed");
        Run(5.0f);
        EXPECT_EQ(provider.Count(k.readyCall), 10);
        EXPECT_EQ(c.done.size(), 1u);
    }
}

// Re-checks at 1 and 2 s find nothing; the video becomes available at 2.5 s and the check at 3 s
// shows it. It closes at 5.5 s, just short of the 6 s give-up delay, so the last run crosses that
// moment and would catch a stray false.
TEST_F(AdTest, DynamicWaitShowsTheAdOnceItLoadsAndCompletesOnce) {
    Set("ad_incentivized_fetch", "FETCH_DYNAMIC");
    Set("rw_retry_count", "5");
    Set("rw_time_delay", "6");
    Connect();
    Ad::rewardType = RewardType::revive;
    Calls c;
    Ad::Show(Ad::Type::INCENTIVIZED, c.Done(), c.Progress());
    Run(2.5f);
    provider.rewardedAvailable = true;
    Run(1.0f);  // the third re-check finds it
    EXPECT_EQ(provider.Count("ShowRewardedVideo"), 1);
    provider.listener->OnRewardedVideoAdOpened();
    Run(2.0f);  // more re-checks while it plays must not show a second one
    EXPECT_EQ(provider.Count("ShowRewardedVideo"), 1);
    provider.listener->OnRewardedVideoAdStarted();
    provider.listener->OnRewardedVideoAdEnded();
    provider.listener->OnRewardedVideoAdRewarded();
    provider.listener->OnRewardedVideoAdClosed();
    Run(10.0f);  // the give-up timer was stopped
    EXPECT_EQ(c.done, std::vector<bool>{true});
    EXPECT_EQ(c.progress, (std::vector<bool>{true, false}));
    // The stamp belongs to the closing events at 5.5 s, not to the opening at 3.5 s: the clock now
    // reads 15.5 s, a difference of 10. The tolerance absorbs rounding from adding up 1/60 s
    // frames.
    EXPECT_NEAR(Ad::counters.lastRewardedVideoTime, engine::Clock::unscaledTime - 10.0, 1e-3);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"videoads_enter", "videoads_retry", "videoads_show",
                                                      "videoads_finish"}));
    for (const auto& e : events) EXPECT_EQ(e.reward, "revive") << e.name;
    EXPECT_EQ(TrackCounter::GetCounter(TrackCounter::CountType::pro_rad_imp), 1);
    EXPECT_EQ(TrackCounter::GetCounter(TrackCounter::CountType::pro_rad_finish), 1);
    EXPECT_EQ(Traces(), (std::vector<std::string>{"incentivized/request", "incentivized/show",
                                                  "incentivized/reward", "incentivized/close"}));
}

TEST_F(AdTest, RewardedRequestsThatCannotBeServedAnswerNoAtOnce) {
    // No video with static fetch, fetch NONE, display not DISPLAY, or no vendor: the caller (the
    // revive screen has stopped its count-down) hears "no" at once instead of never.
    struct Case {
        const char* fetch;
        const char* display;
        const char* vendor;
    };
    for (const auto& c : {Case{"FETCH_STATIC", "DISPLAY", "IRON"}, Case{"NONE", "DISPLAY", "IRON"},
                          Case{"FETCH_STATIC", "CUSTOM", "IRON"}, Case{"FETCH_DYNAMIC", "DISPLAY", "NONE"},
                          Case{"FETCH_STATIC", "DISPLAY", "NONE"}}) {
        SCOPED_TRACE(std::string(c.fetch) + " " + c.display + " " + c.vendor);
        Set("ad_incentivized_fetch", c.fetch);
        Set("ad_incentivized_display", c.display);
        Set("vendor", c.vendor);
        // In the CUSTOM row a video is ready, so the refusal there must come from the display
        // mode.
        provider.rewardedAvailable = std::string(c.display) == "CUSTOM";
        Connect();
        Calls calls;
        Ad::Show(Ad::Type::INCENTIVIZED, calls.Done(), calls.Progress());
        EXPECT_EQ(calls.done, std::vector<bool>{false});
        // Twelve seconds outlasts the 10 s wait of the default settings, so a wait started by
        // mistake would show up as a second answer.
        Run(12.0f);
        EXPECT_EQ(calls.done, std::vector<bool>{false});
        EXPECT_EQ(provider.Count("ShowRewardedVideo"), 0);
    }
}

// Remote retry counts and give-up delays past their ranges cannot stretch a wait for ever.
TEST_F(AdTest, AGiveUpDelayOfAYearStillEndsTheWaitWithinItsBound) {
    Set("ad_incentivized_fetch", "FETCH_DYNAMIC");
    Set("ad_incentivized_display", "DISPLAY");
    // A year in seconds, 365 * 86400. The policy logs that it uses 60 instead, so one second past
    // kMaxGiveUpSeconds is enough to see the answer. The retry count, the largest 32-bit int, must
    // not prolong the wait either.
    Set("rw_time_delay", "31536000");
    Set("rw_retry_count", "2147483647");
    provider.rewardedAvailable = false;
    Connect();
    Calls calls;
    Ad::Show(Ad::Type::INCENTIVIZED, calls.Done(), calls.Progress());
    Run(Ad::kMaxGiveUpSeconds + 1);
    EXPECT_EQ(calls.done, std::vector<bool>{false});
    EXPECT_TRUE(engine::Log::Contains("REMOTE: [rw_time_delay] value 3.1536e+07 is outside 0..60, using 60"));
}

TEST_F(AdTest, NoNetworkCompletesFalseBeforeAnyEvent) {
    Connect();
    Internet::ForceStatus(Internet::Type::NONE);
    // Both ads are ready, so the refusals come from the missing network. The empty call list below
    // shows that the network is checked before the provider is even asked whether it has an ad.
    provider.rewardedAvailable = provider.interstitialReady = true;
    for (Ad::Type t : {Ad::Type::INCENTIVIZED, Ad::Type::INTERSTITIAL, Ad::Type::BANNER}) {
        Calls c;
        Ad::Show(t, c.Done(), c.Progress());
        EXPECT_EQ(c.done, std::vector<bool>{false});
        EXPECT_TRUE(c.progress.empty());
    }
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(provider.calls.empty());
    EXPECT_EQ(Ad::counters.banner, 0);
}

// A non-zero counters.banner marks a banner as requested, so a second OnMenu asks for nothing. A
// failed load puts it back to 0 and the next OnMenu loads again; after a successful load OnMenu
// requests no more.
TEST_F(AdTest, BannerIsRequestedOncePerScreenAndAgainAfterAFailedLoad) {
    Connect();
    Set("ad_banner_display", "STATIC");
    Ad::OnGame();  // not the game banner mode
    Ad::OnMenu();
    Ad::OnMenu();
    EXPECT_EQ(provider.Count("LoadBanner"), 1);
    provider.listener->OnBannerAdLoadFailed("No fill");
    EXPECT_EQ(Ad::counters.banner, 0);
    EXPECT_TRUE(engine::Log::Contains("onBannerAdLoadFailedEvent : No fill"));
    Ad::OnMenu();
    EXPECT_EQ(provider.Count("LoadBanner"), 2);
    provider.listener->OnBannerAdLoaded();
    Ad::OnMenu();
    EXPECT_EQ(provider.Count("LoadBanner"), 2);
    EXPECT_EQ(TrackCounter::GetCounter(TrackCounter::CountType::pro_bad_imp), 1);

    Ad::Hide(Ad::Type::BANNER);
    EXPECT_FALSE(Ad::Display(Ad::Type::BANNER));
    EXPECT_EQ(provider.Count("HideBanner"), 1);
    EXPECT_EQ(provider.Count("DisplayBanner"), 1);

    Set("ad_banner_display", "STATIC_FINISH");
    // The banner loaded earlier still counts as requested and would block a new one, so the count
    // is cleared by hand.
    Ad::counters.banner = 0;
    Ad::OnFinish();
    EXPECT_EQ(provider.Count("LoadBanner"), 3);
}

TEST_F(AdTest, KindsWithoutProviderDoNothing) {
    Connect();
    EXPECT_TRUE(Ad::Available(Ad::Type::MEDIATIONS));
    for (Ad::Type t : {Ad::Type::PROMOTION, Ad::Type::SQUARE, Ad::Type::VIDEO, Ad::Type::NONE})
        EXPECT_FALSE(Ad::Available(t));
    Ad::Show(Ad::Type::MEDIATIONS);
    Ad::Show(Ad::Type::VIDEO);
    Ad::Fetch(Ad::Type::INCENTIVIZED);
    // This check has to come before OnFinish: with static mode and a frequency of 1, a finish does
    // query the provider for an interstitial.
    EXPECT_TRUE(provider.calls.empty());
    EXPECT_TRUE(Ad::Display(Ad::Type::SQUARE));
    Ad::OnFinish();
    EXPECT_FALSE(Ad::Display(Ad::Type::SQUARE));

    Calls refused;  // no promotion is displayed: answered at once
    Ad::Show(Ad::Type::PROMOTION, refused.Done());
    EXPECT_EQ(refused.done, std::vector<bool>{false});
    Set("ad_promotion_display", "DISPLAY");
    Calls promo;
    Ad::Show(Ad::Type::PROMOTION, promo.Done());
    // The first outcome answers the request and uses it up, so the error after it adds nothing and
    // done holds a single true.
    Ad::OnPromotionSuccess();
    Ad::OnPromotionError();
    EXPECT_EQ(promo.done, std::vector<bool>{true});
}

TEST_F(AdTest, HooksPlugIntoTheSettingsStartUpAndPauseReachesAnyVendor) {
    Ad::InstallHooks();
    ASSERT_TRUE(Settings::hooks.adConnect && Settings::hooks.adPause);
    Settings::hooks.adConnect();
    EXPECT_EQ(provider.Count("Init:house-key"), 1);
    // Vendor NONE keeps show and fetch requests from the provider, but pausing must still get
    // through, by the hook and by OnApplicationPause alike.
    Set("vendor", "NONE");
    Settings::hooks.adPause(true);
    EXPECT_TRUE(provider.paused);
    Ad::OnApplicationPause(false);
    EXPECT_FALSE(provider.paused);
    Calls promo;
    Ad::Show(Ad::Type::PROMOTION, promo.Done());
    Settings::hooks.promotionError();
    EXPECT_EQ(promo.done, std::vector<bool>{false});
}
