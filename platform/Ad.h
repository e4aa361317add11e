#pragma once
// The advertising policy: when banners, interstitials and rewarded videos are asked for, how a
// request waits for its ad, and what the game does while one covers the screen. The ad mediation
// SDK sits behind AdProvider; without a provider every request ends in its no-ad branch.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Settings.h"

class AdProvider;

// Why the current rewarded video is watched; the name goes to analytics.
enum class RewardType : int32_t {
    currency = 0,
    song = 1,
    revive = 2,
    ball = 3,
    platform = 4,
    spin = 5,
    skip_mission = 6,
    daily_reward = 7,
    next_level = 8
};

class Ad : public AdSettingsTypes {
public:
    enum class Type : int32_t {
        NONE = 0,
        MEDIATIONS = 1,
        PROMOTION = 2,
        SQUARE = 3,
        BANNER = 4,
        INTERSTITIAL = 5,
        INCENTIVIZED = 6,
        VIDEO = 7
    };

    // Completion: true when shown or rewarded, false for no ad. Progress: true when a wait
    // begins (show a waiting popup), false when it is over.
    using Callback = std::function<void(bool)>;

    struct Counters {
        int32_t interstitial = 0;          // games finished since the last interstitial attempt
        int32_t banner = 0;                // banner requests in this process; a failed load resets it
        int32_t square = 0;                // games finished, for the square kind
        float lastInterstitialTime = -1;   // unscaled seconds
        float lastRewardedVideoTime = -1;  // unscaled seconds
    };
    struct Actions {
        Callback banner, interstitial, incentivized, promotion;
    };
    struct Proccess {
        Callback banner, interstitial, incentivized, promotion;
    };

    static constexpr std::string_view kFirstAppLaunchKey = "Interstitial.FirstAppLaunch";
    static constexpr std::string_view kTimerInterstitial = "quorix.ad.interstitial";
    static constexpr std::string_view kTimerInterstitialGiveUp = "quorix.ad.interstitial2";
    static constexpr std::string_view kTimerIncentivized = "quorix.ad.incentivized";
    static constexpr std::string_view kTimerIncentivizedGiveUp = "quorix.ad.incentivized2";
    // Ranges of the remote retry counts ("fs_retry_count", "rw_retry_count") and give-up delays
    // ("fs_time_delay", "rw_time_delay", seconds): the give-up bounds every wait for an ad.
    static constexpr int32_t kMaxRetries = 100;
    static constexpr float kMaxGiveUpSeconds = 60;

    static Counters counters;
    static Actions actions;
    static Proccess proccess;
    static RewardType rewardType;

    // The provider every ad call goes to (not owned; null: no SDK). Set before Connect.
    static void SetProvider(AdProvider* provider);
    static AdProvider* GetProvider();
    // The controller paused while an ad covers the screen (null: Settings::GetController()).
    static void SetController(Controllers::Controller* controller);

    // Plugs Connect, the application pause and the promotion messages into ::Settings::hooks.
    static void InstallHooks();

    static void Connect();
    static void OnMenu(Callback action = nullptr, Callback proccess = nullptr);
    static void OnGame(Callback action = nullptr, Callback proccess = nullptr);
    static void OnFinish(Callback action = nullptr, Callback proccess = nullptr);
    static void Show(Type type, Callback action = nullptr, Callback proccess = nullptr);
    static void Hide(Type type);
    static bool Display(Type type);
    static void Fetch(Type type);
    static bool Available(Type type);
    static bool AreInterstitialConditionsMet();

    static void OnPromotionSuccess();
    static void OnPromotionError();
    static void OnBannerSuccess();
    static void OnBannerError();
    static void OnInterstitialSuccess();
    static void OnInterstitialError();
    static void OnIncentivizedSuccess();
    static void OnIncentivizedError();

    // Freeze / unfreeze the game (and with `audio` its sound) while an ad is on screen.
    static void OnPause(bool audio);
    static void OnResume(bool audio);
    // Application pause state, forwarded to the provider.
    static void OnApplicationPause(bool isPaused);

    // Whether OnPause has frozen the game and no OnResume has followed.
    static bool IsPaused();
    // Whether OnPause has paused the sound and it is not back yet.
    static bool IsAudioPaused();
    // Unscaled application time, seconds.
    static float Now();

    static std::string_view Name(RewardType type);
    static std::string_view Name(Type type);

    // Tests: drops pending callbacks, timers and counters and unsubscribes from the provider.
    static void Reset();

    class Handlers;  // the provider event handlers

private:
    // The interstitial or the rewarded video: one flow, told apart by the kind's row.
    static void ShowFullScreen(Type type, Callback action, Callback proccess);
};
