#pragma once
// The ad mediation SDK as the ad policy sees it: initialise, load, ready checks, show, banner
// control, the pause state, and the seventeen events it reports. Every event must be delivered on
// the main thread (a provider that works elsewhere queues them for its per-frame update).
#include <string>
#include <vector>

class AdProvider {
public:
    enum class Unit : int { BANNER = 0, REWARDED_VIDEO = 1, INTERSTITIAL = 2 };

    // The provider's event callbacks; each defaults to doing nothing.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnBannerAdClicked() {}
        virtual void OnBannerAdLoaded() {}
        virtual void OnBannerAdLoadFailed(const std::string& description) {}
        virtual void OnInterstitialAdReady() {}
        virtual void OnInterstitialAdLoadFailed(const std::string& description) {}
        virtual void OnInterstitialAdShowSucceeded() {}
        virtual void OnInterstitialAdShowFailed(const std::string& description) {}
        virtual void OnInterstitialAdClicked() {}
        virtual void OnInterstitialAdOpened() {}
        virtual void OnInterstitialAdClosed() {}
        virtual void OnRewardedVideoAdOpened() {}
        virtual void OnRewardedVideoAdClosed() {}
        virtual void OnRewardedVideoAdClicked() {}
        virtual void OnRewardedVideoAdStarted() {}
        virtual void OnRewardedVideoAdEnded() {}
        virtual void OnRewardedVideoAdRewarded() {}
        virtual void OnRewardedVideoAdShowFailed(const std::string& description) {}
    };

    virtual ~AdProvider() = default;

    virtual void Init(const std::string& appKey, const std::vector<Unit>& units) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual std::string GetAdvertiserId() = 0;
    virtual std::string GetPluginVersion() = 0;
    virtual void ValidateIntegration() = 0;
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo() = 0;
    // An adaptive-size banner at the bottom of the screen.
    virtual void LoadBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DisplayBanner() = 0;
    virtual void OnApplicationPause(bool paused) = 0;
    // Subscribes the handlers; null unsubscribes.
    virtual void SetListener(Listener* listener) = 0;
};
