#pragma once
// Our desktop ad SDK: it "loads" house ads (promos of made-up games) after a set delay with a set
// fill rate, shows them as a full-screen card with a count-down through an AdView, and a banner
// strip at the bottom. Events go out in the order a mediation SDK sends them, from the per-frame
// update on the main thread:
//   interstitial: ready | load failed; opened, show succeeded, [clicked], closed
//   rewarded:     opened, started, [clicked], ended, rewarded, closed (earned only after the
//                 count-down; the close button appears when it ends)
//   banner:       loaded | load failed, [clicked]
// Rewarded videos load by themselves (after start-up, after each show, again after a no-fill).
// Without the network nothing loads and a rewarded video is not available.
// Left out: real creatives, waterfalls, frequency capping, impression-level revenue.
// Without a view, or in a headless run, the count-downs still run on the frame clock and each
// card closes itself when its count-down ends, so tests and autoplay go through ads.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "platform/providers/AdProvider.h"
#include "platform/providers/AdView.h"

class HouseAdProvider : public engine::Behaviour, public AdProvider {
public:
    struct Config {
        float interstitialLoadDelay = 1.5f;  // seconds from a load request to its answer
        float rewardedLoadDelay = 2.0f;
        float bannerLoadDelay = 1.0f;
        int32_t interstitialFillRate = 100;  // percent of loads that get an ad
        int32_t rewardedFillRate = 100;
        int32_t bannerFillRate = 100;
        float rewardedRetryDelay = 5.0f;    // after a rewarded load failed, the next attempt
        float interstitialDuration = 5.0f;  // count-down seconds
        float rewardedDuration = 8.0f;
        // Seconds after the count-down ends until the card closes itself; below 0 it waits for
        // the player (without a view or a window it closes at once).
        float autoCloseAfter = -1.0f;

        // Members by name; absent or mistyped ones keep their defaults. Rates are clamped to
        // 0..100 and times to 0 or more.
        static Config FromJson(const nlohmann::json& section);
        // The "houseAds" section of <data>/scene.json, or the defaults.
        static Config Load();
    };

    Config config;

    // A game object at `parent` (the scene root when null) with the provider; config from
    // the scene data.
    static HouseAdProvider* Build(engine::Scene& scene, engine::GameObject* parent);

    // The card and banner view (not owned; null runs unseen).
    void SetView(AdView* view);
    AdView* GetView() const { return view_; }

    void Update() override;
    // One frame of `dt` real seconds: load timers, count-down, queued events.
    void Step(float dt);

    // The player's taps (the view calls these).
    void Close();
    void Click();
    void ClickBanner();

    bool IsShowing() const { return showing_ != Showing::NONE; }
    bool IsShowingRewarded() const { return showing_ == Showing::REWARDED; }
    float Remaining() const { return remaining_; }
    bool IsBannerVisible() const { return bannerLoaded_ && !bannerHidden_; }

    // AdProvider
    void Init(const std::string& appKey, const std::vector<Unit>& units) override;
    void SetUserId(const std::string& id) override { userId_ = id; }
    std::string GetAdvertiserId() override;
    std::string GetPluginVersion() override { return "house-1.0"; }
    void ValidateIntegration() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override { return interstitialReady_; }
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo() override;
    void LoadBanner() override;
    void HideBanner() override;
    void DisplayBanner() override;
    void OnApplicationPause(bool paused) override { appPaused_ = paused; }
    void SetListener(Listener* listener) override { listener_ = listener; }

private:
    enum class Showing { NONE, INTERSTITIAL, REWARDED };
    enum class Event : uint8_t {
        BANNER_CLICKED,
        BANNER_LOADED,
        BANNER_LOAD_FAILED,
        INTERSTITIAL_READY,
        INTERSTITIAL_LOAD_FAILED,
        INTERSTITIAL_SHOW_SUCCEEDED,
        INTERSTITIAL_SHOW_FAILED,
        INTERSTITIAL_CLICKED,
        INTERSTITIAL_OPENED,
        INTERSTITIAL_CLOSED,
        REWARDED_OPENED,
        REWARDED_CLOSED,
        REWARDED_CLICKED,
        REWARDED_STARTED,
        REWARDED_ENDED,
        REWARDED_REWARDED,
        REWARDED_SHOW_FAILED
    };
    struct Pending {
        Event event;
        const char* description;  // static text
    };
    std::string description_;  // the one being delivered; its room, made at start, is kept
    AdView::Card card_;
    struct Load {
        bool active = false;
        float left = 0;
    };

    void Queue(Event e, const char* description = "");
    void Deliver();
    void FinishLoads(float dt);
    void StartRewardedLoad(float delay);
    void OpenCard(bool rewarded);
    void CloseCard();
    // Filled into the provider's kept card (its texts' room made at start); valid until the next.
    const AdView::Card& NextCard(bool rewarded);
    static bool Online();

    AdView* view_ = nullptr;
    Listener* listener_ = nullptr;
    std::string userId_;
    bool initialised_ = false;
    bool appPaused_ = false;

    Load interstitialLoad_, rewardedLoad_, bannerLoad_;
    bool interstitialReady_ = false;
    bool rewardedReady_ = false;
    bool rewardedUnit_ = false;
    bool bannerLoaded_ = false;
    bool bannerHidden_ = false;

    Showing showing_ = Showing::NONE;
    float remaining_ = 0;
    float sinceCountdownEnd_ = 0;
    bool countdownDone_ = false;
    int promo_ = 0;

    std::vector<Pending> queue_;  // reserved; swapped with delivering_ so a handler may queue more
    std::vector<Pending> delivering_;
};
