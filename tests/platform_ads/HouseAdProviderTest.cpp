// The house-ad provider: load delays and fill, the event order of each kind, the card's
// count-down and close button through a view, banners, its settings, and a whole rewarded video
// through the ad policy with no view.
#include <nlohmann/json.hpp>

#include "AdFixture.h"
#include "platform/providers/HouseAdProvider.h"

namespace {

// Writes every event as text into one list, so a test can compare the order across ad kinds. A
// failure keeps its reason after the colon.
struct Recorder final : AdProvider::Listener {
    std::vector<std::string> got;
    void OnBannerAdClicked() override { got.emplace_back("banner clicked"); }
    void OnBannerAdLoaded() override { got.emplace_back("banner loaded"); }
    void OnBannerAdLoadFailed(const std::string& d) override { got.push_back("banner failed: " + d); }
    void OnInterstitialAdReady() override { got.emplace_back("ready"); }
    void OnInterstitialAdLoadFailed(const std::string& d) override { got.push_back("load failed: " + d); }
    void OnInterstitialAdShowSucceeded() override { got.emplace_back("show succeeded"); }
    void OnInterstitialAdShowFailed(const std::string& d) override { got.push_back("show failed: " + d); }
    void OnInterstitialAdClicked() override { got.emplace_back("clicked"); }
    void OnInterstitialAdOpened() override { got.emplace_back("opened"); }
    void OnInterstitialAdClosed() override { got.emplace_back("closed"); }
    void OnRewardedVideoAdOpened() override { got.emplace_back("rv opened"); }
    void OnRewardedVideoAdClosed() override { got.emplace_back("rv closed"); }
    void OnRewardedVideoAdClicked() override { got.emplace_back("rv clicked"); }
    void OnRewardedVideoAdStarted() override { got.emplace_back("rv started"); }
    void OnRewardedVideoAdEnded() override { got.emplace_back("rv ended"); }
    void OnRewardedVideoAdRewarded() override { got.emplace_back("rv rewarded"); }
    void OnRewardedVideoAdShowFailed(const std::string& d) override { got.push_back("rv show failed: " + d); }
};

struct FakeView final : AdView {
    int cards = 0, hides = 0, banners = 0, bannerHides = 0;
    Card last;
    // Starts at -1 to tell a view that was given no time from one whose count-down has reached 0.
    float remaining = -1;
    void ShowCard(const Card& card) override {
        ++cards;
        last = card;
    }
    void SetRemaining(float seconds) override { remaining = seconds; }
    void HideCard() override { ++hides; }
    void ShowBanner(const std::string&, int) override { ++banners; }
    void HideBanner() override { ++bannerHides; }
};

class HouseAdTest : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        // The listener is set before Init so that it misses no event. The policy still holds the
        // scripted provider, so events from house reach the recorder alone.
        house.SetListener(&rec);
        house.Init("key", {AdProvider::Unit::BANNER, AdProvider::Unit::REWARDED_VIDEO,
                           AdProvider::Unit::INTERSTITIAL});
    }
    // Steps the provider alone; the engine clock and the tweens stand still. Half a frame is added
    // before the cast so that rounding cannot lose one: 1/60 s must give 1 frame, not 0.
    void Frames(float seconds) {
        const int n = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < n; ++i) house.Step(1.0f / 60.0f);
    }
    HouseAdProvider house;
    Recorder rec;
};

}  // namespace

// An interstitial takes between 1.4 and 1.6 s to load, and showing it uses it up. The rewarded
// card is still open 7.9 s after its show and gone at 8.1 s, with the reward reported after the
// video ends and before the close. The next video is ready about 2 s later.
TEST_F(HouseAdTest, EventsComeInSdkOrderFromTheFrameUpdate) {
    house.LoadInterstitial();
    Frames(1.4f);
    EXPECT_FALSE(house.IsInterstitialReady());
    Frames(0.2f);
    EXPECT_TRUE(house.IsInterstitialReady());
    house.ShowInterstitial();
    EXPECT_EQ(rec.got, std::vector<std::string>{"ready"});  // nothing fires inside the call
    Frames(1.0f / 60.0f);
    house.Click();
    Frames(5.0f);  // no view: the card closes itself when its count-down ends
    EXPECT_FALSE(house.IsShowing());
    EXPECT_FALSE(house.IsInterstitialReady());

    EXPECT_TRUE(house.IsRewardedVideoAvailable());  // loaded by itself after start-up
    house.ShowRewardedVideo();
    EXPECT_FALSE(house.IsRewardedVideoAvailable());
    Frames(7.9f);
    EXPECT_TRUE(house.IsShowingRewarded());
    Frames(0.2f);
    EXPECT_EQ(rec.got,
              (std::vector<std::string>{"ready", "opened", "show succeeded", "clicked", "closed", "rv opened",
                                        "rv started", "rv ended", "rv rewarded", "rv closed"}));
    Frames(2.1f);
    EXPECT_TRUE(house.IsRewardedVideoAvailable());  // the next one loads after each show
}

TEST_F(HouseAdTest, NoFillNoNetworkAndShowsWithoutAnAd) {
    house.config.interstitialFillRate = 0;
    house.LoadInterstitial();
    Frames(2.1f);
    house.ShowInterstitial();
    house.ShowRewardedVideo();  // rewarded loaded after 2 s, so this one is fine
    Frames(0.1f);
    EXPECT_EQ(rec.got[0], "load failed: No fill");
    EXPECT_EQ(rec.got[1], "show failed: No ads to show");
    EXPECT_EQ(rec.got[2], "rv opened");
    rec.got.clear();
    house.ShowRewardedVideo();  // one card at a time
    Frames(0.1f);
    EXPECT_EQ(rec.got, std::vector<std::string>{"rv show failed: An ad is already showing"});
    // The card runs for 8 s and the next video loads in 2 s more. About 10.2 s have passed since
    // the show, so a video is loaded when the network goes away below.
    Frames(10.0f);

    rec.got.clear();
    Internet::ForceStatus(Internet::Type::NONE);
    // With a full fill rate the failures below can come from the network alone. The banner fails
    // first although it was requested second, because its load delay is shorter.
    house.config.interstitialFillRate = 100;
    house.LoadInterstitial();
    house.LoadBanner();
    Frames(3.0f);
    EXPECT_FALSE(house.IsRewardedVideoAvailable());  // loaded, but not offline
    EXPECT_EQ(rec.got, (std::vector<std::string>{"banner failed: No internet connection",
                                                 "load failed: No internet connection"}));
    Internet::ForceStatus(Internet::Type::WIFI);
    EXPECT_TRUE(house.IsRewardedVideoAvailable());
}

TEST_F(HouseAdTest, RewardedNoFillRetriesUntilItLoads) {
    // A separate provider is needed because the fill rate must be 0 before Init starts the first
    // load; the fixture's house is already past that. The test makes no load call, so the video
    // that arrives after the rate changes comes from the provider's own retries.
    HouseAdProvider fresh;
    fresh.config.rewardedFillRate = 0;
    fresh.Init("key", {AdProvider::Unit::REWARDED_VIDEO});
    for (int i = 0; i < 60 * 8; ++i) fresh.Step(1.0f / 60.0f);
    EXPECT_FALSE(fresh.IsRewardedVideoAvailable());
    fresh.config.rewardedFillRate = 100;
    for (int i = 0; i < 60 * 5; ++i) fresh.Step(1.0f / 60.0f);
    EXPECT_TRUE(fresh.IsRewardedVideoAvailable());
}

TEST_F(HouseAdTest, CardCountsDownAndClosesOnlyAfterIt) {
    FakeView view;
    house.SetView(&view);
    Frames(2.1f);
    house.ShowRewardedVideo();
    // The view gets its card inside the show call, while the listener's events wait for the next
    // frame.
    EXPECT_EQ(view.cards, 1);
    EXPECT_TRUE(view.last.rewarded);
    EXPECT_FALSE(view.last.title.empty());
    EXPECT_FLOAT_EQ(view.last.duration, 8.0f);
    Frames(3.0f);
    // 8 s less the 3 s stepped leaves 5; the tolerance is a little more than one frame.
    EXPECT_NEAR(view.remaining, 5.0f, 0.02f);
    // An early close is ignored, but a click during the count-down is accepted and reported.
    view.Close();  // no close button yet
    view.Click();
    Frames(0.1f);
    EXPECT_TRUE(house.IsShowing());
    Frames(5.0f);
    EXPECT_EQ(view.remaining, 0.0f);
    Frames(3.0f);  // a view waits for the player
    EXPECT_TRUE(house.IsShowing());
    // With a view, the end of the count-down does not yet grant the reward; it is reported once
    // the player closes the card.
    EXPECT_EQ(std::count(rec.got.begin(), rec.got.end(), "rv rewarded"), 0);
    view.Close();
    Frames(0.1f);
    EXPECT_EQ(view.hides, 1);
    EXPECT_EQ(rec.got, (std::vector<std::string>{"rv opened", "rv started", "rv clicked", "rv ended",
                                                 "rv rewarded", "rv closed"}));

    // Even with a view, this closes the card 1 s after its count-down: 5 + 1 = 6 s, so it is open
    // at 5.5 s and gone at 6.1 s.
    house.config.autoCloseAfter = 1.0f;
    house.LoadInterstitial();
    Frames(2.0f);
    house.ShowInterstitial();
    Frames(5.5f);
    EXPECT_TRUE(house.IsShowing());
    Frames(0.6f);
    EXPECT_FALSE(house.IsShowing());
}

TEST_F(HouseAdTest, BannerShowsHidesAndReports) {
    FakeView view;
    house.SetView(&view);
    house.LoadBanner();
    Frames(1.1f);
    EXPECT_TRUE(house.IsBannerVisible());
    EXPECT_EQ(view.banners, 1);
    view.BannerClick();
    house.HideBanner();
    view.BannerClick();  // a hidden banner takes no taps
    // Shows the banner already loaded: the view gets a second ShowBanner, but no second loaded
    // event follows.
    house.DisplayBanner();
    Frames(0.1f);
    EXPECT_EQ(view.bannerHides, 1);
    EXPECT_EQ(view.banners, 2);
    EXPECT_EQ(rec.got, (std::vector<std::string>{"banner loaded", "banner clicked"}));
}

TEST_F(HouseAdTest, ConfigReadsKnownMembersAndKeepsDefaultsForBadOnes) {
    // Fill rates are clamped to 0..100, so 250 becomes 100 and -3 becomes 0, and a duration of -2
    // becomes 0. Text where a number belongs keeps the default and is logged, and a document that
    // is not an object gives the defaults.
    const auto c = HouseAdProvider::Config::FromJson(nlohmann::json::parse(
        R"({"interstitialLoadDelay": 0.5, "rewardedFillRate": 250, "bannerFillRate": -3, "rewardedDuration": "long",
            "interstitialDuration": -2, "autoCloseAfter": 0})"));
    EXPECT_FLOAT_EQ(c.interstitialLoadDelay, 0.5f);
    EXPECT_EQ(c.rewardedFillRate, 100);
    EXPECT_EQ(c.bannerFillRate, 0);
    EXPECT_FLOAT_EQ(c.rewardedDuration, HouseAdProvider::Config{}.rewardedDuration);
    EXPECT_FLOAT_EQ(c.interstitialDuration, 0.0f);
    EXPECT_FLOAT_EQ(c.autoCloseAfter, 0.0f);
    EXPECT_TRUE(engine::Log::Contains("\"rewardedDuration\" should be a number"));
    EXPECT_FLOAT_EQ(HouseAdProvider::Config::FromJson(nlohmann::json::array()).bannerLoadDelay, 1.0f);
}

TEST_F(HouseAdTest, WholeRewardedVideoThroughThePolicyWithoutAView) {
    Set("ad_incentivized_fetch", "FETCH_DYNAMIC");
    HouseAdProvider sdk;
    Ad::SetProvider(&sdk);
    Ad::Connect();
    Ad::rewardType = RewardType::revive;
    Calls c;
    Ad::Show(Ad::Type::INCENTIVIZED, c.Done(), c.Progress());  // nothing loaded yet: wait
    EXPECT_EQ(c.progress, std::vector<bool>{true});
    bool frozenSeen = false;
    // The 14 s cover about 2 s of loading, up to a second until the next re-check, and the 8 s
    // card. The pause is sampled on every frame because it is over again by the end of the loop.
    for (int i = 0; i < 60 * 14; ++i) {
        engine::Clock::Advance(1.0f / 60.0f);
        sdk.Update();
        engine::Tweens::Step(engine::Clock::deltaTime, engine::Clock::unscaledDeltaTime);
        frozenSeen = frozenSeen || Ad::IsPaused();
    }
    EXPECT_TRUE(frozenSeen);
    EXPECT_EQ(c.done, std::vector<bool>{true});
    EXPECT_EQ(c.progress, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Ad::IsPaused());
    EXPECT_FALSE(Ad::IsAudioPaused());
    EXPECT_EQ(Traces(), (std::vector<std::string>{"incentivized/request", "incentivized/show",
                                                  "incentivized/reward", "incentivized/close"}));
    // The provider is local to this body, so the policy must let go of it before the tear-down
    // calls Ad::Reset.
    Ad::SetProvider(nullptr);
}
