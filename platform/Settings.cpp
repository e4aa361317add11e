/*
 * Loads the game's settings from a JSON file, starts the platform services with them and answers
 * questions about the values in force. Load overlays the file on the built-in field values. Awake
 * then publishes the object as the instance, registers the publisher, vendor and ad fields as
 * local defaults and connects the remote configuration. Getters for those registered values read
 * through RemoteConfig, so a fetched value can override the file, while the other getters read the
 * instance directly and have a fallback when there is none. Load therefore has to run before Awake
 * for the file to count at start-up.
 */
#include "platform/Settings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Web.h"
#include "framework/Json.h"
#include "platform/EncryptedPrefs.h"
#include "platform/LocalNotification.h"
#include "platform/TrackAttribution.h"
#include "platform/TrackCounter.h"

// Set by Awake and cleared by the destructor. The static getters test it for null because they can
// be called outside that span.
Settings* Settings::instance = nullptr;
// Optional callbacks into other parts of the game. Each is tested before it is called, so an unset
// hook simply means nothing happens.
Settings::Hooks Settings::hooks;

namespace {

using Ads = AdSettingsTypes;
using Params = RemoteConfig::Parameters;

// The parentheses matter: with braces, 51 and '=' would be taken as a list of two characters
// instead of a count and a fill.
const std::string kSeparator(51, '=');

// Held outside the Settings object, so an override can be set before Awake and outlives any one
// instance.
std::string& RemoteUrlOverride() {
    static std::string url;
    return url;
}

// Names of an enumeration indexed by value; values outside the table have no name.
template <class E, size_t N>
std::string_view NameIn(const std::array<std::string_view, N>& names, E v) {
    // A negative value becomes a very large size_t in this cast, so the single comparison below
    // rejects both ends.
    auto i = static_cast<size_t>(v);
    return i < N ? names[i] : std::string_view{};
}

// In this table and the ones below, a name's position is its enumerator's number. NameIn,
// ParseRemote and Reader::Enum all rely on that, so reordering or inserting a name changes what
// stored texts mean.
constexpr std::array<std::string_view, 4> kPublisher = {"NONE", "QUORIX", "TALVERN", "BRISKEL"};
constexpr std::array<std::string_view, 2> kVendor = {"NONE", "IRON"};
constexpr std::array<std::string_view, 3> kInterstitialDisplay = {"NONE", "STATIC", "DYNAMIC"};
constexpr std::array<std::string_view, 3> kFetch = {"NONE", "FETCH_STATIC", "FETCH_DYNAMIC"};
constexpr std::array<std::string_view, 3> kDisplay = {"NONE", "DISPLAY", "CUSTOM"};
constexpr std::array<std::string_view, 6> kBanner = {"NONE",          "STATIC",          "STATIC_GAME",
                                                     "STATIC_FINISH", "STATIC_TUTORIAL", "DYNAMIC"};

// The remote text of key matched exactly against names[first..]; anything else is NONE (0).
template <class E, size_t N>
E ParseRemote(std::string_view key, const std::array<std::string_view, N>& names, size_t count = N) {
    std::string text = Params::GetString(key, "");
    // Entry 0 is skipped because NONE is the fallback anyway. A smaller count hides the names at
    // the end: with kDisplay and a count of 2, "DISPLAY" gives 1 and "CUSTOM" falls through to 0.
    for (size_t i = 1; i < count && i < N; ++i)
        if (text == names[i]) return static_cast<E>(i);
    return static_cast<E>(0);
}

template <class E, size_t N>
RemoteConfig::Value Boxed(const std::array<std::string_view, N>& names, E v) {
    // The name stored here is the text that ParseRemote later compares, so a registered enumerator
    // reads back as itself. A value outside its table is stored with an empty name and reads back
    // as NONE.
    return RemoteConfig::Enumerator{std::string(NameIn(names, v)), static_cast<int32_t>(v)};
}

// Reads members of the settings file into the fields, keeping defaults for what is absent.
class Reader {
public:
    // The file name is kept only for the warnings.
    explicit Reader(std::string file) : file_(std::move(file)) {}

    void Text(const nlohmann::json& o, const char* name, std::string& out) {
        if (const auto* v = Member(o, name)) {
            if (v->is_string())
                out = v->get<std::string>();
            else
                Wrong(name, "a text");
        }
    }
    void Bool(const nlohmann::json& o, const char* name, bool& out) {
        if (const auto* v = Member(o, name)) {
            if (v->is_boolean())
                out = v->get<bool>();
            else
                Wrong(name, "true or false");
        }
    }
    void Int(const nlohmann::json& o, const char* name, int32_t& out) {
        if (const auto* v = Member(o, name)) {
            // The value is widened to 64 bits for the range test, so 2147483648 is refused instead
            // of being cut down to 32 bits. A number written as 3.0 is a floating-point value in
            // JSON terms and is refused too.
            if (v->is_number_integer() && v->get<int64_t>() >= INT32_MIN && v->get<int64_t>() <= INT32_MAX)
                out = v->get<int32_t>();
            else
                Wrong(name, "a 32-bit whole number");
        }
    }
    void Float(const nlohmann::json& o, const char* name, float& out) {
        if (const auto* v = Member(o, name)) {
            // Whole numbers are accepted as well, so 1080 and 1080.0 read the same.
            if (v->is_number())
                out = v->get<float>();
            else
                Wrong(name, "a number");
        }
    }
    template <class E, size_t N>
    void Enum(const nlohmann::json& o, const char* name, const std::array<std::string_view, N>& names,
              E& out) {
        if (const auto* v = Member(o, name)) {
            if (v->is_string())
                for (size_t i = 0; i < N; ++i)
                    if (v->get<std::string>() == names[i]) {
                        // The matching index becomes the value. Returning here skips the warning
                        // below, which a non-text and an unknown name share.
                        out = static_cast<E>(i);
                        return;
                    }
            Wrong(name, "an enumerator name");
        }
    }
    void Texts(const nlohmann::json& o, const char* name, std::vector<std::string>& out) {
        if (const auto* v = Member(o, name)) {
            bool ok = v->is_array();
            // The list is taken whole or not at all: one entry that is not a text, as in ["a", 1],
            // keeps the previous list. An empty list is valid and replaces it.
            if (ok)
                for (const auto& e : *v) ok = ok && e.is_string();
            if (ok)
                out = v->get<std::vector<std::string>>();
            else
                Wrong(name, "a list of texts");
        }
    }
    // Null covers both an absent section, which is silent, and one of the wrong type, which is
    // logged. Callers skip the section in either case, so its fields keep their values.
    const nlohmann::json* Object(const nlohmann::json& o, const char* name) {
        const auto* v = Member(o, name);
        if (v && !v->is_object()) {
            Wrong(name, "an object");
            return nullptr;
        }
        return v;
    }
    const nlohmann::json* Array(const nlohmann::json& o, const char* name) {
        const auto* v = Member(o, name);
        if (v && !v->is_array()) {
            Wrong(name, "a list");
            return nullptr;
        }
        return v;
    }

private:
    static const nlohmann::json* Member(const nlohmann::json& o, const char* name) {
        auto it = o.find(name);
        // The pointer leads into the parsed document and is good only while that document lives.
        // In Load this is the local j.
        return it == o.end() ? nullptr : &*it;
    }
    void Wrong(const char* name, const char* expected) {
        engine::Log::Warning("SETTINGS: [" + file_ + "] \"" + name + "\" should be " + expected +
                             ", keeping its default");
    }
    std::string file_;
};

std::string SocialOf(int32_t publisher, std::string Settings::Social::*field) {
    // Anything below 1 asks for the current publisher, which may itself be NONE and then ends in
    // an empty text below.
    if (publisher < 1) publisher = static_cast<int32_t>(Settings::GetPublisher());
    const Settings* s = Settings::GetInstance();
    if (!s || publisher < 1 || publisher > 3) return "";
    // Publishers count from 1 and the array from 0, so TALVERN, number 2, reads social[1]. The
    // member pointer picks the field, which lets one function serve all five getters.
    return s->social[static_cast<size_t>(publisher - 1)].*field;
}

std::string DataDirUrl(const std::string& relative) {
    std::filesystem::path p = std::filesystem::path(engine::Resources::DataPath()) / relative;
    std::error_code ec;
    // The error_code form reports a failure through ec instead of throwing. A path that is already
    // absolute is left alone.
    if (p.is_relative()) p = std::filesystem::absolute(p, ec);
    // Folds ".." by text alone, without touching the disk: a data folder /game/data joined with
    // "../cdn/" becomes /game/cdn/, with the final slash kept.
    std::string text = p.lexically_normal().string();
    return engine::Web::FileUrl(text);  // a folder name holding '%' or '#' still names itself
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading

bool Settings::Load(const std::string& path) {
    // Only the file name goes into the log lines, not the whole path.
    std::string name = std::filesystem::path(path).filename().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Warning("SETTINGS: [" + name + "] not found, using the built-in defaults");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = Json::ParseBounded(text.str());
    // Both early exits come before any field is written, so a false result leaves the object as it
    // was. Past this point the result is true even if single members were refused with a warning.
    if (!j.is_object()) {
        engine::Log::Warning("SETTINGS: [" + name + "] is not a JSON object, using the built-in defaults");
        return false;
    }
    Reader r(name);
    r.Float(j, "designResolutionWidth", designResolutionWidth);
    r.Float(j, "designResolutionHeight", designResolutionHeight);
    r.Enum(j, "publisher", kPublisher, publisher);
    r.Enum(j, "vendor", kVendor, vendor);
    r.Bool(j, "disableApplicationLogs", disableApplicationLogs);
    r.Bool(j, "disableMultitouch", disableMultitouch);
    if (const auto* o = r.Object(j, "ironId")) {
        r.Text(*o, "iosKey", ironId.iosKey);
        r.Text(*o, "androidKey", ironId.androidKey);
    }
    r.Text(j, "applicationIDApple", applicationIDApple);
    r.Text(j, "applicationIDAndroid", applicationIDAndroid);
    r.Text(j, "configSongKey", configSongKey);
    if (const auto* a = r.Object(j, "ad")) {
        if (const auto* o = r.Object(*a, "interstitial")) {
            r.Enum(*o, "display", kInterstitialDisplay, ad.interstitial.display);
            r.Enum(*o, "fetch", kFetch, ad.interstitial.fetch);
            r.Int(*o, "frequency", ad.interstitial.frequency);
            r.Int(*o, "delayBeforeFirst", ad.interstitial.delayBeforeFirst);
            r.Int(*o, "delayInterval", ad.interstitial.delayInterval);
            r.Int(*o, "delayLastRewardedVideo", ad.interstitial.delayLastRewardedVideo);
        }
        // Both sections have the same shape, so one body fills either through a pointer to its
        // struct. A section that is missing leaves its struct untouched.
        for (auto [member, video] :
             {std::pair{"incentivized", &ad.incentivized}, std::pair{"video", &ad.video}})
            if (const auto* o = r.Object(*a, member)) {
                r.Enum(*o, "display", kDisplay, video->display);
                r.Enum(*o, "fetch", kFetch, video->fetch);
            }
        if (const auto* o = r.Object(*a, "banner")) r.Enum(*o, "display", kBanner, ad.banner.display);
        if (const auto* o = r.Object(*a, "promotion")) r.Enum(*o, "display", kDisplay, ad.promotion.display);
        if (const auto* o = r.Object(*a, "square")) {
            r.Enum(*o, "display", kDisplay, ad.square.display);
            r.Int(*o, "frequency", ad.square.frequency);
        }
    }
    if (const auto* o = r.Object(j, "services"))
        if (const auto* l = r.Object(*o, "leaderboards")) {
            r.Texts(*l, "ios", services.leaderboards.ios);
            r.Texts(*l, "android", services.leaderboards.android);
        }
    if (const auto* o = r.Object(j, "remoteConfig"))
        if (const auto* list = r.Array(*o, "defaultValues")) {
            // A list in the file replaces the current one, so loading twice does not pile up
            // entries. Without a list the existing entries stay.
            remoteConfig.defaultValues.clear();
            for (const auto& e : *list) {
                if (!e.is_object()) continue;
                RemoteConfig::ParametersValue pv;
                r.Text(e, "key", pv.key);
                r.Text(e, "value", pv.value);
                // An entry without a key could not be looked up and is dropped. One whose value is
                // missing or not a text is kept with an empty value.
                if (!pv.key.empty()) remoteConfig.defaultValues.push_back(std::move(pv));
            }
        }
    if (const auto* o = r.Object(j, "tracker")) {
        r.Bool(*o, "appAnalytics", tracker.appAnalytics);
        r.Bool(*o, "engineAnalytics", tracker.engineAnalytics);
    }
    r.Text(j, "remoteConfigUrl", remoteConfigUrl);
    r.Text(j, "cdnBaseUrl", cdnBaseUrl);
    r.Text(j, "encryptionKey", encryptionKey);
    r.Text(j, "encryptionSalt", encryptionSalt);
    r.Text(j, "attributionDevKey", attributionDevKey);
    r.Text(j, "analyticsCollectorUrl", analyticsCollectorUrl);
    r.Text(j, "attributionCollectorUrl", attributionCollectorUrl);
    r.Text(j, "supportEmail", supportEmail);
    r.Text(j, "applicationBundle", applicationBundle);
    r.Text(j, "storeBaseUrl", storeBaseUrl);
    if (const auto* o = r.Object(j, "web")) {
        r.Int(*o, "maxBytes", webMaxBytes);
        r.Float(*o, "firstByteSeconds", webFirstByteSeconds);
        r.Float(*o, "totalSeconds", webTotalSeconds);
    }
    r.Text(j, "applicationVersion", applicationVersion);
    // Entries belong to publishers by position, the first to publisher 1. An entry that is not an
    // object is passed over but still uses up its place, so those after it stay aligned, and
    // entries beyond the array's size are ignored.
    if (const auto* list = r.Array(j, "social"))
        for (size_t i = 0; i < social.size() && i < list->size(); ++i) {
            const auto& e = (*list)[i];
            if (!e.is_object()) continue;
            r.Text(e, "twitterId", social[i].twitterId);
            r.Text(e, "twitterName", social[i].twitterName);
            r.Text(e, "facebookId", social[i].facebookId);
            r.Text(e, "instagramId", social[i].instagramId);
            r.Text(e, "youtubeId", social[i].youtubeId);
        }
    return true;
}

bool Settings::LoadFromData() {
    return Load(engine::Resources::DataPath() + "/settings.json");
}

// ---------------------------------------------------------------------------------------------
// Start-up and lifecycle

void Settings::Awake() {
    // Published first because later steps go through static getters that read it.
    // GetRemoteConfigUrl, for one, would miss the address from the file without it.
    instance = this;
    // The secret and cipher are set before the counter, attribution and remote configuration calls
    // below.
    EncryptedPrefs::SetSecret(encryptionKey, encryptionSalt);
    EncryptedPrefs::SetCipher(EncryptedPrefs::Cipher::RIJNDAEL);
    engine::App::SetTargetFrameRate(60);
    // The hook is only called to turn multitouch off. When the setting is false, the current state
    // is left alone.
    if (disableMultitouch && hooks.multitouch) hooks.multitouch(false);
    engine::WebLimits limits;
    limits.maxBytes = webMaxBytes;
    limits.firstByteSeconds = webFirstByteSeconds;
    limits.totalSeconds = webTotalSeconds;
    engine::Web::SetDefaultLimits(limits);  // out-of-range values are clamped there
    // Must run before RemoteConfig::Connect, which copies the registered list into the service. A
    // default added later would not reach the service until another Refresh.
    RegisterDefaults();
    TrackCounter::OnCounter(TrackCounter::CountType::session);
    TrackAttribution::Connect();
    // Has to precede Connect, because the default service takes its address when it is created.
    RemoteConfig::SetUrl(GetRemoteConfigUrl());
    RemoteConfig::Connect();
    if (hooks.adConnect) hooks.adConnect();
    // The fetch may or may not have finished by now, so the log can show local values that a
    // fetched one replaces later.
    if (!disableApplicationLogs) WriteStartupLog();
}

Settings::~Settings() {
    // The test matters when a second object has already woken: destroying the older one must not
    // clear the newer one's registration.
    if (instance == this) instance = nullptr;
}

void Settings::RegisterDefaults() {
    // Empties the list first, because a key that is already present keeps its old value and logs a
    // warning. Without this a second Awake would hold on to the earlier settings.
    Params::Default();
    Params::Default("publisher", Boxed(kPublisher, publisher));
    Params::Default("vendor", Boxed(kVendor, vendor));
    Params::Default("ad_interstitial_display", Boxed(kInterstitialDisplay, ad.interstitial.display));
    Params::Default("ad_interstitial_fetch", Boxed(kFetch, ad.interstitial.fetch));
    // Registered as read from the file, without a bounds check. The range is applied when
    // GetInterstitialFrequency reads the key back.
    Params::Default("ad_interstitial_frequency", ad.interstitial.frequency);
    Params::Default("ad_incentivized_display", Boxed(kDisplay, ad.incentivized.display));
    Params::Default("ad_incentivized_fetch", Boxed(kFetch, ad.incentivized.fetch));
    Params::Default("ad_video_display", Boxed(kDisplay, ad.video.display));
    Params::Default("ad_video_fetch", Boxed(kFetch, ad.video.fetch));
    Params::Default("ad_banner_display", Boxed(kBanner, ad.banner.display));
    Params::Default("ad_promotion_display", Boxed(kDisplay, ad.promotion.display));
    Params::Default("ad_square_display", Boxed(kDisplay, ad.square.display));
    Params::Default("ad_square_frequency", ad.square.frequency);
    Params::Default("ad_interstitial_before_first", ad.interstitial.delayBeforeFirst);
    Params::Default("ad_interstitial_interval", ad.interstitial.delayInterval);
    Params::Default("ad_interstitial_last_rv", ad.interstitial.delayLastRewardedVideo);
    // Comes last on purpose of order: the first value for a key wins, so an extra entry named
    // "ad_banner_display" cannot replace the typed field registered above.
    for (const auto& pv : remoteConfig.defaultValues) Params::Default(pv.key, pv.value);
}

void Settings::WriteStartupLog() {
    auto line = [](std::string_view label, std::string_view value) {
        engine::Log::Info(std::string(label) + ": " + std::string(value));
    };
    engine::Log::Info(kSeparator);
    engine::Log::Info("Applicaion started with following settings:");
    // The values come from the getters, not the fields, so the log shows what the game would act
    // on, with remote values and clamping applied.
    line("Publisher", Name(GetPublisher()));
    line("Vendor", Name(GetVendor()));
    line("Interstitial Display", Name(GetInterstitialDisplay()));
    line("Interstitial Fetch", Name(GetInterstitialFetch()));
    line("Interstitial Frequency", std::to_string(GetInterstitialFrequency()));
    line("Incentivized Display", Name(GetIncentivizedDisplay()));
    line("Incentivized Fetch", Name(GetIncentivizedFetch()));
    line("Video Display", Name(GetVideoDisplay()));
    line("Video Fetch", Name(GetVideoFetch()));
    line("Banner Display", Name(GetBannerDisplay()));
    line("Promotion Display", Name(GetPromotionDisplay()));
    line("Square Display", Name(GetSquareDisplay()));
    line("Square Frequency", std::to_string(GetSquareFrequency()));
    line("IronID", GetIronID());
    line("Session", std::to_string(TrackCounter::GetCounter(TrackCounter::CountType::session)));
    line("ad_interstitial_before_first", std::to_string(GetInterstitialBeforeFirst()));
    line("ad_interstitial_interval", std::to_string(GetInterstitialInterval()));
    line("ad_interstitial_last_rv", std::to_string(GetInterstitialLastRewardedVideo()));
    engine::Log::Info(kSeparator);
}

void Settings::OnApplicationPause(bool paused) {
    // Both hooks get the same flag on pausing and on resuming, notifications before ads.
    if (hooks.notificationsConnect) hooks.notificationsConnect(paused);
    if (hooks.adPause) hooks.adPause(paused);
}

void Settings::Update() {
    LocalNotification::Update();
}

// The text that arrives with this call and the three after it is ignored. They differ only in the
// hook they run and in the log line for a successful share.
void Settings::native_OnPromotionSuccess(const std::string&) {
    if (hooks.promotionSuccess) hooks.promotionSuccess();
}

void Settings::native_OnPromotionError(const std::string&) {
    if (hooks.promotionError) hooks.promotionError();
}

void Settings::native_OnShareSuccess(const std::string&) {
    engine::Log::Info("native_OnShareSuccess");
    if (hooks.shareSuccess) hooks.shareSuccess();
}

void Settings::native_OnShareError(const std::string&) {
    if (hooks.shareError) hooks.shareError();
}

// ---------------------------------------------------------------------------------------------
// Getters

void Settings::SetRemoteConfigUrl(std::string url) {
    // Passing an empty text removes the override, since GetRemoteConfigUrl treats empty as not
    // set.
    RemoteUrlOverride() = std::move(url);
}

std::string Settings::GetRemoteConfigUrl() {
    // The first non-empty source wins: the override, then the address from the settings file, then
    // remote_config.json in the data folder.
    if (!RemoteUrlOverride().empty()) return RemoteUrlOverride();
    if (instance && !instance->remoteConfigUrl.empty()) return instance->remoteConfigUrl;
    return DataDirUrl("remote_config.json");
}

std::string Settings::GetCdnBaseUrl() {
    if (instance && !instance->cdnBaseUrl.empty()) return instance->cdnBaseUrl;
    // The fallback is a cdn folder beside the data folder, not inside it.
    return DataDirUrl("../cdn/");
}

std::string Settings::GetSupportEmail() {
    return SupportEmail();
}

const std::string& Settings::SupportEmail() {
    // A reference needs something lasting to refer to when there is no instance. Otherwise it
    // leads into the instance and must not be kept beyond the object's life.
    static const std::string none;
    return instance ? instance->supportEmail : none;
}

Controllers::Controller* Settings::GetController() {
    return instance ? instance->controller : nullptr;
}
float Settings::GetDesignResolutionWidth() {
    return instance ? instance->designResolutionWidth : 1080.0f;
}
float Settings::GetDesignResolutionHeight() {
    return instance ? instance->designResolutionHeight : 1920.0f;
}

Settings::Publisher Settings::GetPublisher() {
    // The object's own publisher field counts only through RegisterDefaults. Before that, with
    // nothing registered or fetched, this reads NONE.
    return ParseRemote<Publisher>("publisher", kPublisher);
}
Settings::Vendor Settings::GetVendor() {
    return ParseRemote<Vendor>("vendor", kVendor);
}

Ads::InterstitialDisplaySettings Settings::GetInterstitialDisplay() {
    return ParseRemote<Ads::InterstitialDisplaySettings>("ad_interstitial_display", kInterstitialDisplay);
}
Ads::FetchSettings Settings::GetInterstitialFetch() {
    return ParseRemote<Ads::FetchSettings>("ad_interstitial_fetch", kFetch);
}
Ads::FetchSettings Settings::GetIncentivizedFetch() {
    return ParseRemote<Ads::FetchSettings>("ad_incentivized_fetch", kFetch);
}
Ads::FetchSettings Settings::GetVideoFetch() {
    return ParseRemote<Ads::FetchSettings>("ad_video_fetch", kFetch);
}

// These three know DISPLAY only, so CUSTOM reads NONE.
Ads::DisplaySettings Settings::GetIncentivizedDisplay() {
    return ParseRemote<Ads::DisplaySettings>("ad_incentivized_display", kDisplay, 2);
}
Ads::DisplaySettings Settings::GetVideoDisplay() {
    return ParseRemote<Ads::DisplaySettings>("ad_video_display", kDisplay, 2);
}
Ads::DisplaySettings Settings::GetSquareDisplay() {
    return ParseRemote<Ads::DisplaySettings>("ad_square_display", kDisplay, 2);
}
Ads::DisplaySettings Settings::GetPromotionDisplay() {
    // Searches the whole table, so CUSTOM is kept here, unlike in the three getters above.
    return ParseRemote<Ads::DisplaySettings>("ad_promotion_display", kDisplay);
}
Ads::BannerDisplaySettings Settings::GetBannerDisplay() {
    return ParseRemote<Ads::BannerDisplaySettings>("ad_banner_display", kBanner);
}

// Games between ads and seconds between them: past these bounds a value means "never" in
// practice, and its sums with the clock must not overflow.
int32_t Settings::GetInterstitialFrequency() {
    // A missing or unreadable value gives 0, a negative one is raised to 0 and one above
    // kMaxAdFrequency is lowered to it. Callers can rely on a result within those bounds.
    return Params::GetInt("ad_interstitial_frequency", 0, 0, kMaxAdFrequency);
}
int32_t Settings::GetSquareFrequency() {
    return Params::GetInt("ad_square_frequency", 0, 0, kMaxAdFrequency);
}
int32_t Settings::GetInterstitialBeforeFirst() {
    return Params::GetInt("ad_interstitial_before_first", 0, 0, kMaxAdDelaySeconds);
}
int32_t Settings::GetInterstitialInterval() {
    return Params::GetInt("ad_interstitial_interval", 0, 0, kMaxAdDelaySeconds);
}
int32_t Settings::GetInterstitialLastRewardedVideo() {
    return Params::GetInt("ad_interstitial_last_rv", 0, 0, kMaxAdDelaySeconds);
}

std::string Settings::GetIronID() {
    // Empty for every publisher but BRISKEL. Since the publisher can be changed remotely, the
    // answer may differ before and after the fetch.
    return instance && GetPublisher() == Publisher::BRISKEL ? instance->ironId.androidKey : "";
}
std::string Settings::GetApplicationID() {
    return instance ? instance->applicationIDAndroid : "";
}
std::string Settings::GetApplicationBundle() {
    return instance ? instance->applicationBundle : "";
}
std::string Settings::GetApplicationVersion() {
    return instance ? instance->applicationVersion : std::string("1.0");
}
std::string Settings::GetStoreLink() {
    return GetStoreLinkFor(GetApplicationBundle());
}
std::string Settings::GetStoreLinkFor(const std::string& id) {
    std::string base = instance ? instance->storeBaseUrl : "";
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The final slashes are stripped above, so the join has exactly one whether the base ended
    // with none or several. Without an instance the result is the path alone.
    return base + "/store/apps/details?id=" + id;
}
std::string Settings::GetSongConfig() {
    return instance ? instance->configSongKey : "";
}
const std::string& Settings::GetServicesLeaderboardID(int32_t index) {
    static const std::string none;
    // The negative test must come before the cast to size_t below. An empty text means there is no
    // such board, and Services::UpdateLeaderboard then completes the report as false.
    if (!instance || index < 0) return none;
    const auto& list = instance->services.leaderboards.android;
    return static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : none;
}
Tracker::Settings Settings::GetTrackerSettings() {
    return instance ? instance->tracker : Tracker::Settings{};
}
bool Settings::IsApplicationLogsDisabled() {
    // Without an instance the answer is false, so logs count as enabled until Awake has run.
    return instance && instance->disableApplicationLogs;
}

std::string Settings::GetTwitterID(int32_t publisher) {
    // As in the four getters after it, 0 or a negative number selects the current publisher, and a
    // number above 3 gives an empty text.
    return SocialOf(publisher, &Social::twitterId);
}
std::string Settings::GetTwitterName(int32_t publisher) {
    return SocialOf(publisher, &Social::twitterName);
}
std::string Settings::GetFacebookID(int32_t publisher) {
    return SocialOf(publisher, &Social::facebookId);
}
std::string Settings::GetInstagramID(int32_t publisher) {
    return SocialOf(publisher, &Social::instagramId);
}
std::string Settings::GetYoutubeID(int32_t publisher) {
    return SocialOf(publisher, &Social::youtubeId);
}

std::string_view Settings::Name(Publisher v) {
    // The argument's type selects the overload and with it the table. The view points at literal
    // text that lasts for the whole run, and it is empty for a value outside the table.
    return NameIn(kPublisher, v);
}
std::string_view Settings::Name(Vendor v) {
    return NameIn(kVendor, v);
}
std::string_view Settings::Name(Ads::InterstitialDisplaySettings v) {
    return NameIn(kInterstitialDisplay, v);
}
std::string_view Settings::Name(Ads::FetchSettings v) {
    return NameIn(kFetch, v);
}
std::string_view Settings::Name(Ads::DisplaySettings v) {
    return NameIn(kDisplay, v);
}
std::string_view Settings::Name(Ads::BannerDisplaySettings v) {
    return NameIn(kBanner, v);
}
