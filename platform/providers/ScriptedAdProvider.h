#pragma once
// The test double of the ad SDK: remembers every call in order, answers the ready checks from
// its fields, and fires the events only when a test says so (through `listener`).
#include <string>
#include <vector>

#include "platform/providers/AdProvider.h"

class ScriptedAdProvider : public AdProvider {
public:
    bool interstitialReady = false;
    bool rewardedAvailable = false;
    std::string advertiserId = "scripted-advertiser";
    std::vector<std::string> calls;  // "Init:<key>", "LoadInterstitial", "ShowRewardedVideo", ...
    std::string appKey, userId;
    std::vector<Unit> units;
    bool paused = false;
    Listener* listener = nullptr;

    void Init(const std::string& key, const std::vector<Unit>& adUnits) override;
    void SetUserId(const std::string& id) override;
    std::string GetAdvertiserId() override { return advertiserId; }
    std::string GetPluginVersion() override { return "scripted-1"; }
    void ValidateIntegration() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override;
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo() override;
    void LoadBanner() override;
    void HideBanner() override;
    void DisplayBanner() override;
    void OnApplicationPause(bool isPaused) override;
    void SetListener(Listener* l) override { listener = l; }

    // How many times `call` was made.
    int Count(const std::string& call) const;
};
