/*
 * Checks how Settings starts up, loads from disk and answers its static getters. Tests make a
 * settings object current either by calling Awake() or by assigning Settings::instance, and the
 * getters then read through that instance and through RemoteConfig. A getter can be answered by a
 * fetched text, a registered local default or a default in code, so tests either leave the service
 * silent or push JSON with FetchJson to choose the source. Instance, hooks, parameters and
 * preferences are static state shared with the code under test, so they have to be prepared before
 * the call that reads them.
 */
#include <functional>

#include "PlatformFixture.h"
#include "engine/App.h"
#include "platform/TrackCounter.h"

namespace {

using Ads = AdSettingsTypes;

// A settings object as the scene would author it, started with a service that never answers.
class SettingsTest : public PlatformTest {
protected:
    // The base fixture is set up first, then the object is filled. Most enum values differ from
    // NONE, so a getter that wrongly fell back to its code default would show up.
    void SetUp() override {
        PlatformTest::SetUp();
        settings.publisher = Settings::Publisher::BRISKEL;
        settings.vendor = Settings::Vendor::IRON;
        settings.ironId.androidKey = "iron-key";
        // Filled by position: display, fetch, frequency, and then the three numbers that startup
        // publishes as ad_interstitial_before_first (60), ad_interstitial_interval (45) and
        // ad_interstitial_last_rv (30). Reordering the struct's members would silently shift these
        // values.
        settings.ad.interstitial = {
            Ads::InterstitialDisplaySettings::DYNAMIC, Ads::FetchSettings::FETCH_STATIC, 3, 60, 45, 30};
        settings.ad.incentivized = {Ads::DisplaySettings::DISPLAY, Ads::FetchSettings::FETCH_DYNAMIC};
        settings.ad.video = {Ads::DisplaySettings::NONE, Ads::FetchSettings::NONE};
        settings.ad.banner.display = Ads::BannerDisplaySettings::STATIC_FINISH;
        settings.ad.promotion.display = Ads::DisplaySettings::CUSTOM;
        settings.ad.square = {Ads::DisplaySettings::DISPLAY, 4};
        // "extra" is a new key, while "vendor" collides with one that Settings registers itself.
        // The pair shows that a new key is appended and that a colliding one cannot replace the
        // value IRON.
        settings.remoteConfig.defaultValues = {{"extra", "x"}, {"vendor", "NONE"}};
        RemoteConfig::SetService(std::make_unique<NullRemoteConfigService>());
    }
    Settings settings;
};

}  // namespace

TEST_F(SettingsTest, StartupRegistersDefaultsCountsTheSessionAndWritesTheLogBlock) {
    // A stored count above zero tells an increment from a fresh start: 4 becomes 5, whereas a
    // counter that ignored the preference would give 1.
    engine::Prefs::SetInt("tr.session", 4);
    int adConnects = 0;
    // The hook must be in place before Awake(), which calls it. It refers to a local variable, so
    // it may run only while this test body does.
    Settings::hooks.adConnect = [&] { adConnects++; };
    settings.Awake();

    EXPECT_EQ(Settings::GetInstance(), &settings);
    EXPECT_EQ(EncryptedPrefs::GetCipher(), EncryptedPrefs::Cipher::RIJNDAEL);
    EXPECT_EQ(engine::App::TargetFrameRate(), 60);
    EXPECT_EQ(adConnects, 1);
    EXPECT_EQ(TrackCounter::GetCounter(TrackCounter::CountType::session), 5);

    // Keys are gathered in iteration order, so the comparison checks the order as well as the set.
    // The expected list is not alphabetical: the three interstitial timing keys follow the square
    // ones, and the scene's own defaults come last.
    std::vector<std::string> keys;
    for (const auto& [k, v] : RemoteConfig::Parameters::parameters) keys.push_back(k);
    const std::vector<std::string> expectedKeys = {"publisher",
                                                   "vendor",
                                                   "ad_interstitial_display",
                                                   "ad_interstitial_fetch",
                                                   "ad_interstitial_frequency",
                                                   "ad_incentivized_display",
                                                   "ad_incentivized_fetch",
                                                   "ad_video_display",
                                                   "ad_video_fetch",
                                                   "ad_banner_display",
                                                   "ad_promotion_display",
                                                   "ad_square_display",
                                                   "ad_square_frequency",
                                                   "ad_interstitial_before_first",
                                                   "ad_interstitial_interval",
                                                   "ad_interstitial_last_rv",
                                                   "extra"};  // the repeated "vendor" is dropped
    EXPECT_EQ(keys, expectedKeys);

    // Parentheses matter here: they mean 51 copies of '=', while braces would build a string of
    // two characters.
    const std::string bar(51, '=');
    // Compared line by line as exact text. "Session: 5" also proves that the session is counted
    // before the block is written.
    const std::vector<std::string> block = {bar,
                                            "Applicaion started with following settings:",
                                            "Publisher: BRISKEL",
                                            "Vendor: IRON",
                                            "Interstitial Display: DYNAMIC",
                                            "Interstitial Fetch: FETCH_STATIC",
                                            "Interstitial Frequency: 3",
                                            "Incentivized Display: DISPLAY",
                                            "Incentivized Fetch: FETCH_DYNAMIC",
                                            "Video Display: NONE",
                                            "Video Fetch: NONE",
                                            "Banner Display: STATIC_FINISH",
                                            "Promotion Display: CUSTOM",
                                            "Square Display: DISPLAY",
                                            "Square Frequency: 4",
                                            "IronID: iron-key",
                                            "Session: 5",
                                            "ad_interstitial_before_first: 60",
                                            "ad_interstitial_interval: 45",
                                            "ad_interstitial_last_rv: 30",
                                            bar};
    auto lines = Lines();
    // Other lines may surround the block, so the search starts at the first bar and compares just
    // as many lines as the block has. The two ASSERTs must come first: with no bar, or with too
    // few lines after it, the iterator arithmetic would run past the end.
    auto start = std::find(lines.begin(), lines.end(), bar);
    ASSERT_NE(start, lines.end());
    ASSERT_GE(static_cast<size_t>(lines.end() - start), block.size());
    EXPECT_EQ(std::vector<std::string>(start, start + static_cast<long>(block.size())), block);
}

TEST_F(SettingsTest, DisabledLogsSilenceTheBlockButStillCountTheSession) {
    settings.disableApplicationLogs = true;
    settings.Awake();
    // No count was stored beforehand, so the first start writes 1. Reading the preference directly
    // shows that the count is persisted under this key.
    EXPECT_EQ(engine::Prefs::GetInt("tr.session"), 1);
    // The heading and the bars are checked separately, so a leftover frame without its heading
    // would fail too.
    for (const auto& line : Lines()) {
        EXPECT_EQ(line.find("Applicaion started"), std::string::npos);
        EXPECT_NE(line, std::string(51, '='));
    }
}

TEST_F(SettingsTest, NoNetworkAnswersEditorValuesAndCodeDefaults) {
    settings.Awake();
    // Nothing registers this key, so the caller's own fallback, 9, comes back. The getters below
    // read registered keys and therefore give the values set in the fixture.
    EXPECT_EQ(RemoteConfig::Parameters::GetInt("fs_retry_count", 9), 9);
    EXPECT_EQ(Settings::GetInterstitialFrequency(), 3);
    // Still IRON, although the scene's default list also holds "vendor" with the text NONE.
    EXPECT_EQ(Settings::GetVendor(), Settings::Vendor::IRON);
    EXPECT_EQ(Settings::GetPromotionDisplay(), Ads::DisplaySettings::CUSTOM);
    EXPECT_EQ(Settings::GetIncentivizedDisplay(), Ads::DisplaySettings::DISPLAY);
}

// Runs every text in the table through a fetch and reads it back as a number. Matching is exact:
// case and trailing spaces count, so "BRISKEL" gives 3 while "briskel" and "BRISKEL " give 0, the
// value of NONE.
TEST_F(SettingsTest, EnumGettersParseRemoteTextsExactly) {
    struct Getter {
        const char* key;
        std::function<int32_t()> read;
        std::vector<std::pair<const char*, int32_t>> texts;  // remote text -> value
    };
    // The getters return different enum types. This wraps each one in a callable that casts to
    // int32_t, so that they all fit the single read member of Getter.
    auto I = [](auto f) { return [f] { return static_cast<int32_t>(f()); }; };
    const std::vector<std::pair<const char*, int32_t>> fetch = {
        {"NONE", 0}, {"FETCH_STATIC", 1}, {"FETCH_DYNAMIC", 2}, {"fetch_static", 0}, {"STATIC", 0}, {"", 0}};
    // CUSTOM is a display value, but only the promotion getter accepts it, as 2. The getters that
    // share this list must read it as 0.
    const std::vector<std::pair<const char*, int32_t>> displayOnly = {
        {"NONE", 0}, {"DISPLAY", 1}, {"CUSTOM", 0}, {"display", 0}, {"", 0}};
    const std::vector<Getter> getters = {
        {"publisher",
         I(&Settings::GetPublisher),
         {{"NONE", 0},
          {"QUORIX", 1},
          {"TALVERN", 2},
          {"BRISKEL", 3},
          {"briskel", 0},
          {"BRISKEL ", 0},
          {"", 0}}},
        {"vendor", I(&Settings::GetVendor), {{"IRON", 1}, {"iron", 0}, {"NONE", 0}, {"", 0}}},
        {"ad_interstitial_display",
         I(&Settings::GetInterstitialDisplay),
         {{"STATIC", 1}, {"DYNAMIC", 2}, {"Dynamic", 0}, {"DISPLAY", 0}, {"", 0}}},
        {"ad_interstitial_fetch", I(&Settings::GetInterstitialFetch), fetch},
        {"ad_incentivized_fetch", I(&Settings::GetIncentivizedFetch), fetch},
        {"ad_video_fetch", I(&Settings::GetVideoFetch), fetch},
        {"ad_incentivized_display", I(&Settings::GetIncentivizedDisplay), displayOnly},
        {"ad_video_display", I(&Settings::GetVideoDisplay), displayOnly},
        {"ad_square_display", I(&Settings::GetSquareDisplay), displayOnly},
        {"ad_promotion_display",
         I(&Settings::GetPromotionDisplay),
         {{"DISPLAY", 1}, {"CUSTOM", 2}, {"custom", 0}, {"", 0}}},
        {"ad_banner_display",
         I(&Settings::GetBannerDisplay),
         {{"STATIC", 1},
          {"STATIC_GAME", 2},
          {"STATIC_FINISH", 3},
          {"STATIC_TUTORIAL", 4},
          {"DYNAMIC", 5},
          {"STATIC_game", 0},
          {"", 0}}},
    };
    settings.Awake();
    for (const auto& g : getters)
        for (const auto& [text, expected] : g.texts) {
            SCOPED_TRACE(std::string(g.key) + " = \"" + text + "\"");
            // Each text starts from a reset configuration, so no answer can be left over from the
            // previous one. The reset has to precede the default and the fetch below, or it would
            // discard them.
            RemoteConfig::Reset();
            Settings::instance = &settings;
            RemoteConfig::Parameters::Default(g.key,
                                              std::string("DISPLAY"));  // a local value the server overrides
            // The local default DISPLAY is a valid 1 for several getters, which makes the zeros
            // meaningful. For example, a remote "CUSTOM" for ad_square_display must read 0;
            // getting 1 would mean the local default had answered.
            ASSERT_TRUE(FetchJson(nlohmann::json{{g.key, text}}.dump()));
            // An empty remote text falls to the code default, which reads NONE.
            EXPECT_EQ(g.read(), expected);
        }
}

TEST_F(SettingsTest, PublisherDrivesIronIdAndTheSocialTable) {
    // Rows are the publisher's value minus one: row 0 belongs to QUORIX (1) and row 2 to BRISKEL
    // (3), the fixture's publisher. An argument of 0 therefore resolves to 3 and reads row 2.
    settings.social[0].twitterId = "q-tw";
    settings.social[2].twitterId = "b-tw";
    settings.social[2].youtubeId = "b-yt";
    settings.Awake();
    EXPECT_EQ(Settings::GetIronID(), "iron-key");
    EXPECT_EQ(Settings::GetTwitterID(0), "b-tw");  // below 1: the current publisher's row
    EXPECT_EQ(Settings::GetTwitterID(1), "q-tw");
    EXPECT_EQ(Settings::GetYoutubeID(3), "b-yt");
    // 4 lies beyond the highest publisher value, 3, and must give an empty text instead of
    // indexing the table.
    EXPECT_EQ(Settings::GetTwitterID(4), "");

    // The fetched publisher overrides the fixture's BRISKEL. With NONE the iron id is empty
    // although its key is still set, and argument 0 has no row to resolve to.
    ASSERT_TRUE(FetchJson(R"({"publisher": "NONE"})"));
    EXPECT_EQ(Settings::GetIronID(), "");
    EXPECT_EQ(Settings::GetTwitterID(0), "");
}

TEST_F(SettingsTest, NativeMessagesAndPauseGoThroughTheHooks) {
    // All hooks append to one list, so the final comparison checks their order across hooks, not
    // just that each was called.
    std::vector<std::string> calls;
    Settings::hooks.promotionSuccess = [&] { calls.push_back("promotion+"); };
    Settings::hooks.promotionError = [&] { calls.push_back("promotion-"); };
    Settings::hooks.shareSuccess = [&] { calls.push_back("share+"); };
    Settings::hooks.shareError = [&] { calls.push_back("share-"); };
    Settings::hooks.notificationsConnect = [&](bool p) {
        calls.push_back(p ? "notify-paused" : "notify-resumed");
    };
    Settings::hooks.adPause = [&](bool p) { calls.push_back(p ? "ad-paused" : "ad-resumed"); };
    settings.disableApplicationLogs = true;  // the share line is written regardless
    settings.native_OnPromotionSuccess("");
    settings.native_OnPromotionError("x");
    settings.native_OnShareSuccess("");
    settings.native_OnShareError("");
    // On pausing and on resuming alike, notifications hear of the change before the ads do.
    settings.OnApplicationPause(true);
    settings.OnApplicationPause(false);
    const std::vector<std::string> expected = {"promotion+",    "promotion-", "share+",         "share-",
                                               "notify-paused", "ad-paused",  "notify-resumed", "ad-resumed"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(engine::Log::Contains("native_OnShareSuccess"));

    // Clearing also drops the lambdas that refer to the local list before it goes out of scope.
    Settings::hooks = {};  // the null form does nothing
    settings.native_OnPromotionSuccess("");
    settings.OnApplicationPause(true);
}

TEST_F(SettingsTest, LoadsTheSettingsFileKeepingDefaultsForBadMembers) {
    std::string path = WriteFile("settings.json", R"({
        "publisher": "TALVERN", "vendor": "iron", "disableMultitouch": "yes",
        "ad": {"interstitial": {"display": "STATIC", "frequency": 5}, "banner": {"display": "DYNAMIC"}},
        "services": {"leaderboards": {"android": ["lb0", "lb1"]}},
        "remoteConfig": {"defaultValues": [{"key": "k", "value": "v"}]},
        "tracker": {"appAnalytics": false},
        "configSongKey": "songs_json", "storeBaseUrl": "https://store.example/", "applicationBundle": "com.x.y"})");
    // A fresh object is used instead of the fixture's, so whatever the file does not set shows the
    // class's own defaults.
    Settings s;
    ASSERT_TRUE(s.Load(path));
    EXPECT_EQ(s.publisher, Settings::Publisher::TALVERN);
    EXPECT_EQ(s.vendor, Settings::Vendor::NONE);  // unknown name: default kept
    // The text "yes" is not a boolean, so the member keeps its default, true, and loading goes on.
    EXPECT_TRUE(s.disableMultitouch);
    EXPECT_EQ(s.ad.interstitial.display, Ads::InterstitialDisplaySettings::STATIC);
    EXPECT_EQ(s.ad.interstitial.frequency, 5);
    EXPECT_EQ(s.ad.banner.display, Ads::BannerDisplaySettings::DYNAMIC);
    ASSERT_EQ(s.remoteConfig.defaultValues.size(), 1u);
    EXPECT_EQ(s.remoteConfig.defaultValues[0].value, "v");
    EXPECT_FALSE(s.tracker.appAnalytics);
    // The file's tracker object names only appAnalytics. Its sibling stays true, so nested objects
    // are merged member by member, not replaced whole.
    EXPECT_TRUE(s.tracker.engineAnalytics);
    // A rejected member is reported in the log by name, while Load still returns true.
    EXPECT_TRUE(engine::Log::Contains("\"vendor\" should be an enumerator name"));
    EXPECT_TRUE(engine::Log::Contains("\"disableMultitouch\" should be true or false"));

    // The getters are static and read the current instance, so the loaded object has to be
    // installed first.
    Settings::instance = &s;
    EXPECT_EQ(Settings::GetSongConfig(), "songs_json");
    EXPECT_EQ(Settings::GetServicesLeaderboardID(1), "lb1");
    // The file lists two ids, so index 2 is one past the end and answers an empty text.
    EXPECT_EQ(Settings::GetServicesLeaderboardID(2), "");
    EXPECT_EQ(Settings::GetStoreLink(), "https://store.example/store/apps/details?id=com.x.y");

    // An absent file and one that does not parse both make Load return false, unlike a bad member
    // in a readable file.
    Settings missing;
    EXPECT_FALSE(missing.Load((dir_ / "nope.json").string()));
    EXPECT_FALSE(missing.Load(WriteFile("bad.json", "{ not json")));
}

TEST_F(SettingsTest, PackagedSettingsFileLoadsCleanly) {
    Settings s;
    // The macro must expand to a string literal, because the path is joined to it by literal
    // concatenation.
    ASSERT_TRUE(s.Load(TAPPORI_SOURCE_DIR "/data/settings.json"));
    // Streaming the line into the check prints the offending message when it fails.
    for (const auto& line : Lines()) EXPECT_EQ(line.find("SETTINGS:"), std::string::npos) << line;
    EXPECT_FALSE(s.configSongKey.empty());
    // Only the length is checked, so the key can change without touching this test as long as it
    // keeps 22 characters.
    EXPECT_EQ(s.attributionDevKey.size(), 22u);
    EXPECT_FALSE(s.encryptionKey.empty());
}

TEST_F(SettingsTest, RemoteAddressPrefersTheFlagThenTheSettingThenThePackagedFile) {
    // Assigning the instance is enough for these lookups; Awake() is not needed. The sources are
    // then filled from lowest to highest priority, each expected to win over those before it.
    Settings::instance = &settings;
    EXPECT_TRUE(Settings::GetRemoteConfigUrl().starts_with("file://"));
    EXPECT_TRUE(Settings::GetRemoteConfigUrl().ends_with("/remote_config.json"));
    EXPECT_TRUE(Settings::GetCdnBaseUrl().ends_with("/cdn/"));
    // The address must be a normalised path, with no parent-directory steps left in it.
    EXPECT_EQ(Settings::GetCdnBaseUrl().find(".."), std::string::npos);
    settings.remoteConfigUrl = "https://config.example/a.json";
    EXPECT_EQ(Settings::GetRemoteConfigUrl(), "https://config.example/a.json");
    // The setting from the step above is still filled, so this shows that the explicitly set
    // address outranks it.
    Settings::SetRemoteConfigUrl("http://127.0.0.1:9/b.json");
    EXPECT_EQ(Settings::GetRemoteConfigUrl(), "http://127.0.0.1:9/b.json");
}
