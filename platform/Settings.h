#pragma once
// The settings object of the scene: the values authored for this build (data/settings.json,
// defaults in code), the start-up sequence of the platform services, and typed getters that
// resolve each ad setting through the remote configuration at the moment of the call.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "platform/RemoteConfig.h"
#include "platform/Tracker.h"

namespace Controllers {
class Controller;
}

// The ad-policy setting types. `class Ad` derives from this so they read as Ad::Settings,
// Ad::InterstitialDisplaySettings and so on.
struct AdSettingsTypes {
    enum class InterstitialDisplaySettings : int32_t { NONE = 0, STATIC = 1, DYNAMIC = 2 };
    enum class FetchSettings : int32_t { NONE = 0, FETCH_STATIC = 1, FETCH_DYNAMIC = 2 };
    enum class DisplaySettings : int32_t { NONE = 0, DISPLAY = 1, CUSTOM = 2 };
    enum class BannerDisplaySettings : int32_t {
        NONE = 0,
        STATIC = 1,
        STATIC_GAME = 2,
        STATIC_FINISH = 3,
        STATIC_TUTORIAL = 4,
        DYNAMIC = 5
    };
    struct Settings {
        struct Interstitial {
            InterstitialDisplaySettings display = InterstitialDisplaySettings::NONE;
            FetchSettings fetch = FetchSettings::NONE;
            int32_t frequency = 0;               // games
            int32_t delayBeforeFirst = 0;        // seconds
            int32_t delayInterval = 0;           // seconds
            int32_t delayLastRewardedVideo = 0;  // seconds
        };
        struct Video {
            DisplaySettings display = DisplaySettings::NONE;
            FetchSettings fetch = FetchSettings::NONE;
        };
        struct Banner {
            BannerDisplaySettings display = BannerDisplaySettings::NONE;
        };
        struct Promotion {
            DisplaySettings display = DisplaySettings::NONE;
        };
        struct Square {
            DisplaySettings display = DisplaySettings::NONE;
            int32_t frequency = 0;  // games
        };
        Interstitial interstitial;
        Video incentivized;
        Video video;
        Banner banner;
        Promotion promotion;
        Square square;
    };
};

// The leaderboard ids. `class Services` derives from this so it reads as Services::Settings.
struct ServicesSettingsTypes {
    struct Settings {
        struct Leaderboards {
            std::vector<std::string> ios;
            std::vector<std::string> android;
        };
        Leaderboards leaderboards;
    };
};

class Settings : public engine::Behaviour {
public:
    enum class Publisher : int32_t { NONE = 0, QUORIX = 1, TALVERN = 2, BRISKEL = 3 };
    enum class Vendor : int32_t { NONE = 0, IRON = 1 };

    struct IronId {
        std::string iosKey;
        std::string androidKey;
    };
    // One publisher's social accounts.
    struct Social {
        std::string twitterId, twitterName, facebookId, instagramId, youtubeId;
    };

    // What the settings object starts or forwards to elsewhere; each hook left empty does
    // nothing, which is the offline and test form.
    struct Hooks {
        std::function<void()> adConnect;                 // Ad::Connect
        std::function<void(bool)> adPause;               // tells the ad SDK the pause state
        std::function<void()> promotionSuccess;          // Ad::OnPromotionSuccess
        std::function<void()> promotionError;            // Ad::OnPromotionError
        std::function<void()> shareSuccess;              // Share::OnSuccess(NONE, NONE)
        std::function<void()> shareError;                // Share::OnError
        std::function<void(bool)> notificationsConnect;  // LocalNotification::Connect(isPaused)
        std::function<void(bool)> multitouch;            // multi-touch input on/off
    };
    static Hooks hooks;

    // The game's name: the window title, the web user agent and the folder of the saves.
    static constexpr std::string_view kProductName = "Tappori";

    // Editor values, in declaration order.
    Controllers::Controller* controller = nullptr;
    float designResolutionWidth = 1080, designResolutionHeight = 1920;
    Publisher publisher = Publisher::NONE;
    Vendor vendor = Vendor::NONE;
    bool disableApplicationLogs = false;
    bool disableMultitouch = true;
    IronId ironId;
    std::string applicationIDApple, applicationIDAndroid;
    std::string configSongKey;
    AdSettingsTypes::Settings ad;
    ServicesSettingsTypes::Settings services;
    RemoteConfig::Settings remoteConfig;
    Tracker::Settings tracker;

    // Desktop values of the same file: addresses, the secrets of the encrypted layer, the
    // attribution key, the social table, the package name and the store base address.
    std::string remoteConfigUrl;  // empty: the packaged remote_config.json
    std::string cdnBaseUrl;       // empty: file://<data>/../cdn/
    std::string encryptionKey, encryptionSalt;
    std::string attributionDevKey;
    std::string analyticsCollectorUrl, attributionCollectorUrl;  // empty: files only
    std::string supportEmail;
    std::string applicationBundle;
    std::string storeBaseUrl;
    std::string applicationVersion = "1.0";
    std::array<Social, 3> social;  // QUORIX, TALVERN, BRISKEL
    // Bounds of every web transfer (songs, remote answers, anything fetched later): the body in
    // bytes after decoding, seconds to the first byte and for the whole transfer.
    int32_t webMaxBytes = 64 << 20;
    float webFirstByteSeconds = 15;
    float webTotalSeconds = 120;

    // Fills the editor values from a settings file (members by name; absent or mistyped
    // members keep their defaults, each mistyped one with a log line). False when the file is
    // missing or not a JSON object.
    bool Load(const std::string& path);
    bool LoadFromData();  // <data>/settings.json

    // The start-up sequence (creation hook) and the application pause hook.
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void Update() override;  // the reminders' clock
    ~Settings() override;

    // The native messages the plug-ins send (the text parameter is ignored).
    void native_OnPromotionSuccess(const std::string& message);
    void native_OnPromotionError(const std::string& message);
    void native_OnShareSuccess(const std::string& message);
    void native_OnShareError(const std::string& message);

    // The --remote-config override; wins over the settings file.
    static void SetRemoteConfigUrl(std::string url);
    static std::string GetRemoteConfigUrl();
    static std::string GetCdnBaseUrl();
    static std::string GetSupportEmail();
    static const std::string& SupportEmail();  // the same, without a copy
    static std::string GetProductName() { return std::string(kProductName); }
    static std::string GetApplicationVersion();

    // Ranges of the remote ad numbers (games; seconds).
    static constexpr int32_t kMaxAdFrequency = 1000;
    static constexpr int32_t kMaxAdDelaySeconds = 7 * 24 * 3600;

    static Settings* instance;
    static Settings* GetInstance() { return instance; }
    static Controllers::Controller* GetController();
    static float GetDesignResolutionWidth();
    static float GetDesignResolutionHeight();
    static Publisher GetPublisher();
    static Vendor GetVendor();
    static AdSettingsTypes::InterstitialDisplaySettings GetInterstitialDisplay();
    static AdSettingsTypes::FetchSettings GetInterstitialFetch();
    static AdSettingsTypes::FetchSettings GetIncentivizedFetch();
    static AdSettingsTypes::FetchSettings GetVideoFetch();
    static AdSettingsTypes::DisplaySettings GetIncentivizedDisplay();
    static AdSettingsTypes::DisplaySettings GetVideoDisplay();
    static AdSettingsTypes::DisplaySettings GetSquareDisplay();
    static AdSettingsTypes::DisplaySettings GetPromotionDisplay();
    static AdSettingsTypes::BannerDisplaySettings GetBannerDisplay();
    static int32_t GetInterstitialFrequency();
    static int32_t GetSquareFrequency();
    static int32_t GetInterstitialBeforeFirst();
    static int32_t GetInterstitialInterval();
    static int32_t GetInterstitialLastRewardedVideo();
    static std::string GetIronID();
    static std::string GetApplicationID();
    static std::string GetApplicationBundle();
    static std::string GetStoreLink();
    // The store page of another application of ours, by its store id.
    static std::string GetStoreLinkFor(const std::string& id);
    static std::string GetSongConfig();
    static const std::string& GetServicesLeaderboardID(int32_t index);  // empty outside the list
    static Tracker::Settings GetTrackerSettings();
    static bool IsApplicationLogsDisabled();
    static std::string GetTwitterID(int32_t publisher);
    static std::string GetTwitterName(int32_t publisher);
    static std::string GetFacebookID(int32_t publisher);
    static std::string GetInstagramID(int32_t publisher);
    static std::string GetYoutubeID(int32_t publisher);

    // Enumerator names, as the remote service carries them.
    static std::string_view Name(Publisher v);
    static std::string_view Name(Vendor v);
    static std::string_view Name(AdSettingsTypes::InterstitialDisplaySettings v);
    static std::string_view Name(AdSettingsTypes::FetchSettings v);
    static std::string_view Name(AdSettingsTypes::DisplaySettings v);
    static std::string_view Name(AdSettingsTypes::BannerDisplaySettings v);

private:
    void RegisterDefaults();
    void WriteStartupLog();
};
