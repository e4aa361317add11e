/*
 * Checks what the analytics senders hand to the mobile, engine and attribution sinks. The fixture
 * installs recording sinks that write into its own vectors and a settings object whose controller
 * is a fake game with fixed answers. A send combines its arguments with the game's state and the
 * counters, then passes the event to the sinks that the settings and the remote-loaded flag allow.
 * Later tests use the file sinks instead and parse the JSON lines they write. Sinks and settings
 * are static, so they must be installed before anything is sent.
 */
#include <fstream>

#include "PlatformFixture.h"
#include "engine/Clock.h"
#include "framework/ControllersController.h"
#include "platform/TrackCounter.h"

namespace {

// The parameters are an ordered list of pairs, so comparing two events also compares parameter
// order and any repeated names.
struct Event {
    std::string name;
    Tracker::Parameters params;
};

// Tracker owns the sink, so the recordings live in the fixture and the sink only points at them.
// The vectors must exist for as long as events can reach the sink.
struct RecordingMobile final : MobileAnalyticsSink {
    std::vector<Event>* events;
    Tracker::Parameters* user;
    RecordingMobile(std::vector<Event>* e, Tracker::Parameters* u) : events(e), user(u) {}
    // Properties are appended, not replaced by name. A second event without clearing the list in
    // between would leave two full sets.
    void SetUserProperty(const std::string& n, const std::string& v) override { user->emplace_back(n, v); }
    void LogEvent(const std::string& n, const AnalyticsParams& p) override { events->push_back({n, p}); }
};

struct RecordingEngine final : EngineAnalyticsSink {
    std::vector<Event>* events;
    explicit RecordingEngine(std::vector<Event>* e) : events(e) {}
    void CustomEvent(const std::string& n, const AnalyticsParams& p) override { events->push_back({n, p}); }
};

// The answers are chosen to expose the arithmetic: 0.257 must be sent as progress "25", where
// rounding would give 26, and 130 now against 100 at the start must be sent as 30 collected.
struct FakeGame final : Controllers::Controller {
    std::string GetScreenName() override { return "menu"; }
    std::string GetTheme() override { return "3"; }
    int32_t GetPlayTime() override { return 42; }
    int32_t GetBeginCurrency() override { return 100; }
    int32_t GetCurrency() override { return 130; }
    float GetLevelProgress() override { return 0.257f; }
};

class TrackerTest : public PlatformTest {
protected:
    // The base fixture runs first; the sinks, the controller and the instance are then set, before
    // the fetch and before any event is sent.
    void SetUp() override {
        PlatformTest::SetUp();
        Tracker::SetSinks(std::make_unique<RecordingMobile>(&mobile, &user),
                          std::make_unique<RecordingEngine>(&engineEvents));
        settings.controller = &game;
        Settings::instance = &settings;
        Tracker::advertiserId = [] { return std::string("adv-1"); };
        ASSERT_TRUE(FetchJson("{}"));  // the mobile sink only hears events once the remote settings are in
    }
    void TearDown() override {
        Tracker::advertiserId = nullptr;
        PlatformTest::TearDown();
    }
    FakeGame game;
    Settings settings;
    std::vector<Event> mobile, engineEvents;
    Tracker::Parameters user;
};

using P = Tracker::Parameters;

}  // namespace

TEST_F(TrackerTest, SendersUseTheirEventNamesAndParameterOrder) {
    using T = Tracker;
    // The call is stored, not made, while the table is built, so the recorders can be cleared
    // right before each one.
    struct Case {
        std::function<void()> send;
        Event expected;
    };
    // Empty arguments are treated differently by event: reward and time are left out, challenge is
    // sent empty, and a missing item name is replaced by the id, as with "2004". Song name and
    // unlock are lower-cased, so "Song3.OGG" becomes "song3.ogg", while the obstacle keeps its
    // case.
    const std::vector<Case> cases = {
        {[] { T::AdsEvents::Send(T::AdsEvent::videoads_finish, "revive"); },
         {"videoads_finish", P{{"reward", "revive"}, {"progress", "25"}}}},
        {[] { T::AdsEvents::Send(T::AdsEvent::fullads_show, ""); }, {"fullads_show", P{{"progress", "25"}}}},
        {[] { T::CurrencyIncome::Send(T::CurrencyIncomeType::wheel, 150); },
         {"currency_income", P{{"item_source", "wheel"}, {"item_value", "150"}}}},
        {[] { T::ItemEvents::ItemBuy(T::ItemEvent::rad, "", "ball", "2004", -1); },
         {"item_buy", P{{"item_name", "2004"},
                        {"item_type", "ball"},
                        {"item_id", "2004"},
                        {"item_value", "-1"},
                        {"item_reason", "rad"}}}},
        {[] { T::ItemEvents::ItemBuy(T::ItemEvent::currency, "Red", "ball", "2005", 300); },
         {"item_buy", P{{"item_name", "Red"},
                        {"item_type", "ball"},
                        {"item_id", "2005"},
                        {"item_value", "300"},
                        {"item_reason", "currency"}}}},
        {[] { T::ItemEvents::ItemUsage("", "song", "7"); },
         {"item_usage", P{{"name", "7"}, {"type", "song"}}}},
        {[] { T::LevelEvents::Send(12); }, {"level_up", P{{"value", "12"}}}},
        {[] { T::ShareEvents::Send(); },
         {"share", P{{"app", "n/a"}, {"song_name", "n/a"}, {"song_id", "n/a"}, {"song_type", "n/a"}}}},
        {[] { T::SongEvents::Send(T::SongFireEvent::song_start, 3, "Song3.OGG", "VIDEO", ""); },
         {"song_start", P{{"level", "3"}, {"name", "song3.ogg"}, {"unlock", "video"}}}},
        {[] { T::SongEvents::Send(T::SongFireEvent::song_end, 3, "S", "Free", "61"); },
         {"song_end", P{{"level", "3"}, {"name", "s"}, {"unlock", "free"}, {"time", "61"}}}},
        {[] { T::SongEvents::SongResult(1, "Beat", "COIN", 95, 240, 12); },
         {"song_result", P{{"level", "1"},
                           {"name", "beat"},
                           {"unlock", "coin"},
                           {"playtime", "95"},
                           {"score", "240"},
                           {"progress", "25"},
                           {"currency", "12"}}}},
        {[] { T::SongEvents::SongFail(1, "Beat", "COIN", 30, "Fail", "", 80); },
         {"song_fail", P{{"level", "1"},
                         {"name", "beat"},
                         {"unlock", "coin"},
                         {"playtime", "30"},
                         {"challenge", ""},
                         {"song_obstacle", "Fail"},
                         {"score", "80"},
                         {"progress", "25"}}}},
        {[] { T::Events::Send(T::FireEvent::tutorial_start, ""); },
         {"tutorial_start", P{{"tutorial_start", ""}}}},
        {[] { T::Events::Send("custom", "v"); }, {"custom", P{{"custom", "v"}}}},
    };
    for (const auto& c : cases) {
        mobile.clear();
        engineEvents.clear();
        c.send();
        SCOPED_TRACE(c.expected.name);
        // These must be ASSERTs, because the checks below index element 0. One send must give
        // exactly one event in each sink, with the same name and parameters.
        ASSERT_EQ(mobile.size(), 1u);
        ASSERT_EQ(engineEvents.size(), 1u);
        EXPECT_EQ(mobile[0].name, c.expected.name);
        EXPECT_EQ(mobile[0].params, c.expected.params);
        EXPECT_EQ(engineEvents[0].name, c.expected.name);
        EXPECT_EQ(engineEvents[0].params, c.expected.params);
    }
}

TEST_F(TrackerTest, UserPropertiesAndTheDebugLine) {
    // Distinct counter values show which counter feeds which property: pro_fad_imp at 2 appears as
    // fullads_show, and a song_buy counter of 1 is sent as "2".
    TrackCounter::UpdateCounter(TrackCounter::CountType::session, 5);
    TrackCounter::UpdateCounter(TrackCounter::CountType::pro_fad_imp, 2);
    TrackCounter::UpdateCounter(TrackCounter::CountType::song_buy, 1);  // owns one song
    TrackCounter::UpdateCounter(TrackCounter::CountType::lvl, 4);
    // The clock is fixed so that session_duration has a known text, "12.5".
    engine::Clock::unscaledTime = 12.5;
    // Cleared just before the send, so the log check below can only match this event's line.
    engine::Log::ClearRecent();
    Tracker::LevelEvents::Send(4);

    // The order is part of the expectation. With nothing set for it, "ab" reads "n/a"; "cown" is
    // the current 130 and "ccol" is 130 - 100 = 30.
    const P expected = {{"uid", "adv-1"},         {"session", "5"},       {"screen", "menu"},
                        {"play_time", "42"},      {"ab", "n/a"},          {"bannerads_show", "0"},
                        {"bannerads_click", "0"}, {"fullads_show", "2"},  {"fullads_click", "0"},
                        {"fullads_finish", "0"},  {"videoads_show", "0"}, {"videoads_click", "0"},
                        {"videoads_finish", "0"}, {"song_start", "0"},    {"song_end", "0"},
                        {"cown", "130"},          {"ccol", "30"},         {"session_duration", "12.5"},
                        {"song_buy", "2"},        {"lvl", "4"},           {"theme", "3"}};
    EXPECT_EQ(user, expected);
    // The line repeats the event's parameters and then the user properties in the order they were
    // set. The adjacent literals join into one text, so spacing has to match exactly.
    EXPECT_TRUE(engine::Log::Contains(
        "Event:level_up => {value=4},UserProperty: => {uid=adv-1,session=5,screen=menu,play_time=42,ab=n/a,"
        "bannerads_show=0,bannerads_click=0,fullads_show=2,fullads_click=0,fullads_finish=0,videoads_show=0,"
        "videoads_click=0,videoads_finish=0,song_start=0,song_end=0,cown=130,ccol=30,session_duration=12.5,"
        "song_buy=2,lvl=4,theme=3}"));
}

TEST_F(TrackerTest, SinkSwitchesAndTheRemoteGate) {
    struct Case {
        bool app, engine, loaded;
        size_t mobileEvents, engineEvents;
        bool debugLine;
    };
    // The debug line follows the app switch alone: the engine-only row writes none, while the last
    // row writes it although the mobile sink receives nothing.
    const Case cases[] = {
        {false, false, true, 0, 0, false},
        {true, false, true, 1, 0, true},
        {false, true, true, 0, 1, false},
        {true, true, false, 0, 1,
         true},  // before the fetch the mobile sink hears nothing; the line is still written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "app " << c.app << " engine " << c.engine << " loaded " << c.loaded);
        settings.tracker = {c.app, c.engine};
        // Sets the flag directly, replacing what the fixture's fetch left, so that the state
        // before a fetch can be tested.
        RemoteConfig::remoteLoaded = c.loaded;
        mobile.clear();
        engineEvents.clear();
        user.clear();
        engine::Log::ClearRecent();
        Tracker::LevelEvents::Send(2);
        EXPECT_EQ(mobile.size(), c.mobileEvents);
        // User properties go out together with the mobile event, so they must be absent exactly
        // when that event is.
        EXPECT_EQ(user.empty(), c.mobileEvents == 0);
        EXPECT_EQ(engineEvents.size(), c.engineEvents);
        EXPECT_EQ(engine::Log::Contains("Event:level_up"), c.debugLine);
    }
    // With both switches on, disabling the application logs is enough to silence the line.
    settings.tracker = {true, true};
    settings.disableApplicationLogs = true;
    engine::Log::ClearRecent();
    Tracker::LevelEvents::Send(2);
    EXPECT_FALSE(engine::Log::Contains("Event:level_up"));
}

TEST_F(TrackerTest, FileSinksAppendOneJsonLinePerEvent) {
    // Drops the recorders, so the events below go to the file sinks.
    Tracker::ResetSinks();
    Tracker::LevelEvents::Send(1);
    Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::daily, 20);
    Tracker::ResetSinks();  // closes the files

    // Every line has to be a complete JSON document; parse throws on anything else, which fails
    // the test.
    auto read = [](const std::string& path) {
        std::vector<nlohmann::json> out;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    };
    const std::string dir = engine::Resources::PersistentDataPath();
    auto mobileLines = read(dir + "/analytics.mobile.jsonl");
    auto engineLines = read(dir + "/analytics.engine.jsonl");
    // Exactly two lines, one per event sent, which also relies on the files not existing
    // beforehand. The indexing below needs the ASSERT.
    ASSERT_EQ(mobileLines.size(), 2u);
    ASSERT_EQ(engineLines.size(), 2u);
    EXPECT_EQ(mobileLines[1]["event"], "currency_income");
    EXPECT_EQ(mobileLines[1]["params"]["item_value"], "20");
    // Only the mobile lines carry a "user" object; the engine line is checked below to have none.
    EXPECT_EQ(mobileLines[1]["user"]["screen"], "menu");
    EXPECT_EQ(engineLines[0]["event"], "level_up");
    EXPECT_FALSE(engineLines[0].contains("user"));
}

TEST_F(TrackerTest, AttributionSendsAdViewToTheFileSink) {
    // The key has 22 characters, the same length the settings test requires of the packaged one.
    settings.attributionDevKey = "0123456789abcdefghijkl";
    settings.applicationIDAndroid = "com.example.app";
    // Clears any sink already set, so that after Connect() the event ends up in attribution.jsonl.
    // The second call, after the event, lets go of the sink before the file is read.
    TrackAttribution::SetSink(nullptr);
    TrackAttribution::Connect();
    TrackAttribution::Events::AdView();
    TrackAttribution::SetSink(nullptr);
    std::ifstream in(engine::Resources::PersistentDataPath() + "/attribution.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["event"], "ad_view");
    EXPECT_EQ(j["app_id"], "com.example.app");
    // An ad view has no values of its own, yet the member is still there and empty.
    EXPECT_TRUE(j["values"].empty());
}

// The sinks write ASCII lines by hand: they must be the JSON library's lines, byte for byte,
// whatever the text holds (quotes, backslashes, control characters, a repeated name).
TEST_F(TrackerTest, FileSinkLinesAreTheJsonLibrarysLines) {
    const std::string dir = engine::Resources::PersistentDataPath();
    // The control-character text is built with an explicit length of 8 bytes. In the repeated-name
    // case the key keeps its first position but takes its last value, so the line must hold k as
    // "last", followed by other.
    const P cases[] = {
        {},
        {{"a", "1"}, {"b", ""}},
        {{"quote", "say \"hi\""}, {"slash", "a\\b/c"}, {"ctl", std::string("\b\f\n\r\t\x01\x1f\x7f", 8)}},
        {{"k", "first"}, {"other", "x"}, {"k", "last"}},
        {{"name", "caf\xc3\xa9"}, {"broken", "\xff"}},  // beyond ASCII: the library's own path
    };
    int n = 0;
    for (const P& params : cases) {
        SCOPED_TRACE(n);
        const std::string mobilePath = dir + "/lines." + std::to_string(n) + ".mobile.jsonl";
        const std::string enginePath = dir + "/lines." + std::to_string(n) + ".engine.jsonl";
        // The number goes up only in this third name, so all three files of a case share it.
        // Separate files let each check below read just the first line.
        const std::string attributionPath = dir + "/lines." + std::to_string(n++) + ".attribution.jsonl";
        {
            // The sinks live in an inner scope, so they are destroyed before the files are opened
            // for reading.
            FileMobileAnalyticsSink mobileSink(mobilePath, "");
            mobileSink.SetUserProperty("uid", "u\"1");
            mobileSink.SetUserProperty("screen", "menu");
            // The tab in the event name checks that names are escaped as well as values.
            mobileSink.LogEvent("ev\tent", params);
            FileEngineAnalyticsSink engineSink(enginePath, "");
            engineSink.CustomEvent("ev\tent", params);
            FileAttributionSink attributionSink(attributionPath, "");
            attributionSink.Init("key", "com.example.\"app\"", false);
            attributionSink.TrackEvent("ev\tent", params);
        }
        // Rebuilds the line from the inputs with an ordered object, which keeps insertion order.
        // Only the timestamp is taken from the line itself, since it cannot be known in advance.
        auto expected = [&](const std::string& line, bool withUser) {
            const auto read = nlohmann::ordered_json::parse(line);
            nlohmann::ordered_json j;
            j["ts"] = read["ts"];
            j["event"] = "ev\tent";
            // Starts as an explicit object so that empty parameters print as {} and not as null.
            nlohmann::ordered_json o = nlohmann::ordered_json::object();
            for (const auto& [k, v] : params) o[k] = v;
            j["params"] = o;
            if (withUser) j["user"] = {{"uid", "u\"1"}, {"screen", "menu"}};
            // An indent of -1 keeps everything on one line, and the false leaves valid UTF-8
            // unescaped. The replace handler substitutes invalid bytes such as \xff, where the
            // default handler would throw.
            return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        std::string line;
        std::ifstream mobileIn(mobilePath);
        ASSERT_TRUE(std::getline(mobileIn, line));
        EXPECT_EQ(line, expected(line, true));
        std::ifstream engineIn(enginePath);
        ASSERT_TRUE(std::getline(engineIn, line));
        EXPECT_EQ(line, expected(line, false));
        std::ifstream attributionIn(attributionPath);
        ASSERT_TRUE(std::getline(attributionIn, line));
        // Attribution lines have their own layout: the app id comes before the event, and the
        // parameters are under "values". The assignments must stay in this order, because it
        // becomes the order of the text.
        nlohmann::ordered_json a;
        a["ts"] = nlohmann::ordered_json::parse(line)["ts"];
        a["app_id"] = "com.example.\"app\"";
        a["event"] = "ev\tent";
        a["values"] = nlohmann::ordered_json::object();
        for (const auto& [k, v] : params) a["values"][k] = v;
        EXPECT_EQ(line, a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
}
