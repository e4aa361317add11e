/*
 * Appends a text entry to `calls` for each method defined here except Count, with a colon and the
 * argument for Init, SetUserId and OnApplicationPause. The inline getters and SetListener leave no
 * entry. The ready checks do, so a test comparing the whole list must expect them.
 */
#include "platform/providers/ScriptedAdProvider.h"

#include <algorithm>

void ScriptedAdProvider::Init(const std::string& key, const std::vector<Unit>& adUnits) {
    appKey = key;
    units = adUnits;
    calls.push_back("Init:" + key);
}
void ScriptedAdProvider::SetUserId(const std::string& id) {
    userId = id;
    calls.push_back("SetUserId:" + id);
}
void ScriptedAdProvider::ValidateIntegration() {
    calls.emplace_back("ValidateIntegration");
}
// Only records the call: interstitialReady stays as the test set it, and no event follows.
void ScriptedAdProvider::LoadInterstitial() {
    calls.emplace_back("LoadInterstitial");
}
bool ScriptedAdProvider::IsInterstitialReady() {
    calls.emplace_back("IsInterstitialReady");
    return interstitialReady;
}
void ScriptedAdProvider::ShowInterstitial() {
    calls.emplace_back("ShowInterstitial");
}
bool ScriptedAdProvider::IsRewardedVideoAvailable() {
    calls.emplace_back("IsRewardedVideoAvailable");
    return rewardedAvailable;
}
void ScriptedAdProvider::ShowRewardedVideo() {
    calls.emplace_back("ShowRewardedVideo");
}
void ScriptedAdProvider::LoadBanner() {
    calls.emplace_back("LoadBanner");
}
void ScriptedAdProvider::HideBanner() {
    calls.emplace_back("HideBanner");
}
void ScriptedAdProvider::DisplayBanner() {
    calls.emplace_back("DisplayBanner");
}
void ScriptedAdProvider::OnApplicationPause(bool isPaused) {
    paused = isPaused;
    calls.push_back(isPaused ? "OnApplicationPause:1" : "OnApplicationPause:0");
}
// Compares whole entries, so "Init" does not match "Init:abc", and a pause is counted as
// "OnApplicationPause:1".
int ScriptedAdProvider::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}
