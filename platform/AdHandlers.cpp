// The ad layer's answers to the provider's events: each event updates the layer's counters and
// pending requests, freezes or releases the game while a full-screen ad is up, and reports to
// analytics and attribution.
#include "framework/Storage.h"
#include "platform/Ad.h"
#include "platform/AdLayer.h"
#include "platform/TrackAttribution.h"
#include "platform/TrackCounter.h"
#include "platform/Tracker.h"
#include "platform/providers/AdProvider.h"

namespace {
using AdsEvent = Tracker::AdsEvent;
using Count = TrackCounter::CountType;
using AdLayer::SendAd;
using AdLayer::SendVideo;
using AdLayer::Trace;
}  // namespace

// Opening events freeze the game only while AdLayer::showing names their kind; close and
// show-failed events clear it first and then release the game. An opening event that arrives after
// its close therefore finds showing cleared and freezes nothing.
class Ad::Handlers : public AdProvider::Listener {
public:
    void OnBannerAdClicked() override {
        SendAd(AdsEvent::bannerads_click);
        TrackCounter::OnCounter(Count::pro_bad_click);
        TrackAttribution::Events::AdView();
    }
    // A banner counts as an impression as soon as it loads; banners have no separate shown event
    // here.
    void OnBannerAdLoaded() override {
        Trace(Type::BANNER, "loaded");
        OnBannerSuccess();
        SendAd(AdsEvent::bannerads_show);
        TrackCounter::OnCounter(Count::pro_bad_imp);
    }
    void OnBannerAdLoadFailed(const std::string& description) override {
        Trace(Type::BANNER, "failed");
        OnBannerError();
        counters.banner = 0;
        AdLayer::Log("onBannerAdLoadFailedEvent : " + description);
    }
    void OnInterstitialAdReady() override { Trace(Type::INTERSTITIAL, "loaded"); }
    // Only reports the failure. It ends no waiting request and leaves the pause state alone, since
    // a failed load covers nothing.
    void OnInterstitialAdLoadFailed(const std::string& description) override {
        Trace(Type::INTERSTITIAL, "failed");
        SendAd(AdsEvent::fullads_load_failed);
        AdLayer::Log("onInterstitialAdLoadFailedEvent : ", description);
    }
    void OnInterstitialAdShowSucceeded() override {
        Trace(Type::INTERSTITIAL, "show");
        OnInterstitialSuccess();
        // Checked after OnInterstitialSuccess, so it sees the state that call leaves.
        // OnInterstitialAdOpened freezes too, so OnPause must tolerate two calls for one ad.
        if (AdLayer::showing == Type::INTERSTITIAL) OnPause(true);
        SendAd(AdsEvent::fullads_show);
        TrackCounter::OnCounter(Count::pro_fad_imp);
        counters.lastInterstitialTime = Now();
        Storage::SetBool(kFirstAppLaunchKey, true);
        // Saved at once, so the flag does not depend on a later save if the process ends while the
        // ad is up.
        Storage::Save();
        TrackAttribution::Events::AdView();
    }
    void OnInterstitialAdShowFailed(const std::string& description) override {
        Trace(Type::INTERSTITIAL, "failed");
        if (AdLayer::showing == Type::INTERSTITIAL) AdLayer::showing = Type::NONE;
        // The game is released before OnInterstitialError, so what that call triggers does not
        // start under the ad's freeze.
        OnResume(true);
        OnInterstitialError();
        AdLayer::Log("onInterstitialAdShowFailedEvent : " + description);
    }
    void OnInterstitialAdClicked() override {
        SendAd(AdsEvent::fullads_click);
        TrackCounter::OnCounter(Count::pro_fad_click);
        counters.lastInterstitialTime = Now();
    }
    void OnInterstitialAdOpened() override {
        if (AdLayer::showing == Type::INTERSTITIAL) OnPause(true);
    }
    void OnInterstitialAdClosed() override {
        Trace(Type::INTERSTITIAL, "close");
        if (AdLayer::showing == Type::INTERSTITIAL) AdLayer::showing = Type::NONE;
        OnResume(true);
        // Show, click and close each stamp this time and the last one wins: shown at 100 s and
        // closed at 130 s leaves 130, so time measured from it excludes the ad itself.
        counters.lastInterstitialTime = Now();
        OnInterstitialError();
    }
    void OnRewardedVideoAdOpened() override {
        Trace(Type::INCENTIVIZED, "show");
        if (AdLayer::showing == Type::INCENTIVIZED) OnPause(true);
        SendVideo(AdsEvent::videoads_show);
        TrackCounter::OnCounter(Count::pro_rad_imp);
    }
    void OnRewardedVideoAdClosed() override {
        Trace(Type::INCENTIVIZED, "close");
        if (AdLayer::showing == Type::INCENTIVIZED) AdLayer::showing = Type::NONE;
        // A video closed without its reward event would otherwise leave the sound paused.
        OnResume(IsAudioPaused());
        OnIncentivizedSuccess();
    }
    void OnRewardedVideoAdClicked() override {
        SendVideo(AdsEvent::videoads_click);
        TrackCounter::OnCounter(Count::pro_rad_click);
    }
    void OnRewardedVideoAdStarted() override {}
    // Releases the game but leaves the sound paused. The reward event then brings the sound back
    // with OnResume(true), after which the close handler finds IsAudioPaused() false and passes
    // false.
    void OnRewardedVideoAdEnded() override { OnResume(false); }
    // Leaves showing set, because the video still covers the screen until its close event. The
    // attribution view and lastRewardedVideoTime are recorded here and not on opening, so a video
    // without a reward changes neither.
    void OnRewardedVideoAdRewarded() override {
        Trace(Type::INCENTIVIZED, "reward");
        OnResume(true);
        TrackAttribution::Events::AdView();
        SendVideo(AdsEvent::videoads_finish);
        TrackCounter::OnCounter(Count::pro_rad_finish);
        counters.lastRewardedVideoTime = Now();
        OnIncentivizedSuccess();
    }
    void OnRewardedVideoAdShowFailed(const std::string& description) override {
        Trace(Type::INCENTIVIZED, "failed");
        if (AdLayer::showing == Type::INCENTIVIZED) AdLayer::showing = Type::NONE;
        OnResume(IsAudioPaused());
        OnIncentivizedError();
        SendVideo(AdsEvent::videoads_show_failed);
        AdLayer::Log("onRewardedVideoAdShowFailedEvent : " + description);
    }
};

// Built on the first call and shared by later ones; callers must not delete it.
AdProvider::Listener* AdLayer::Handlers() {
    static Ad::Handlers handlers;
    return &handlers;
}

// ---- set-up -----------------------------------------------------------------------------------
