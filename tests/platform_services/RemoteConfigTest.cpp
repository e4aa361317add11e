/*
 * Checks where a remote setting gets its value: from the local defaults until a fetch has
 * completed, then from the service, with the local default and the caller's default behind it.
 * Most tests register locals, run a fetch from a file or a loopback server through the fixture,
 * and read keys through the typed getters. A fetch that fails still completes, so being loaded and
 * having server values are separate things. Reset has to come before a second round in the same
 * test, since the loaded state and the registered defaults are static.
 */
#include <atomic>
#include <cmath>
#include <optional>

#include "PlatformFixture.h"
#include "framework/Json.h"
#include "tests/support/Loopback.h"

namespace {

using Params = RemoteConfig::Parameters;

// Registers one default of each kind: an enumerator, an integer, plain text and text that reads as
// a number. It must run on a fresh table, as a second registration of a key is ignored and logged.
void RegisterLocals() {
    Params::Default();
    Params::Default("local_enum", RemoteConfig::Enumerator{"DISPLAY", 1});
    Params::Default("local_int", 7);
    Params::Default("local_text", std::string("abc"));
    Params::Default("local_num_text", std::string("2.5"));
}

// Only local_int exists on both sides, 7 locally and 9 here, which shows who wins. The value of
// "big" exceeds the 32-bit maximum of 2147483647.
const char* kRemote =
    R"({"local_int": 9, "wrong_type": true, "null_value": null, "empty": "", "num_text": "12",
  "num": 5, "float": 2.5, "bad_num": "abc", "big": 5000000000, "lower_enum": "iron"})";

// One key with the answer expected from each getter. The defaults passed in, "dflt" and -1, mark a
// value that could not be read as that type.
struct Case {
    const char* key;
    const char* text;             // GetString(key, "dflt")
    int32_t integer;              // GetInt(key, -1)
    std::optional<float> number;  // GetFloat(key, -1); nullopt: the default
};

// The double is compared with a widened float, so numbers in the tables must be exact as floats,
// as 2.5, 7 and 5.0e9 are.
void Expect(const Case& c, const char* phase) {
    SCOPED_TRACE(std::string(phase) + " key " + c.key);
    EXPECT_EQ(Params::GetString(c.key, "dflt"), c.text);
    EXPECT_EQ(Params::GetInt(c.key, -1), c.integer);
    EXPECT_FLOAT_EQ(Params::GetFloat(c.key, -1.0f), c.number.value_or(-1.0f));
    EXPECT_DOUBLE_EQ(Params::GetDouble(c.key, -1.0), static_cast<double>(c.number.value_or(-1.0f)));
}

}  // namespace

TEST_F(PlatformTest, ValuesResolveFromLocalDefaultsBeforeTheFetch) {
    RegisterLocals();
    // A service is installed but has not completed: it must not be asked yet.
    RemoteConfig::SetService(std::make_unique<NullRemoteConfigService>());
    // Text "2.5" answers GetFloat but not GetInt: an integer read needs a whole number and does
    // not cut 2.5 down to 2.
    const Case cases[] = {
        {"absent", "dflt", -1, std::nullopt},        {"local_int", "7", 7, 7.0f},
        {"local_enum", "DISPLAY", -1, std::nullopt},  // enumerators answer by name, which is no number
        {"local_text", "abc", -1, std::nullopt},     {"local_num_text", "2.5", -1, 2.5f},
        {"num", "dflt", -1, std::nullopt},  // only the server knows it
    };
    for (const auto& c : cases) Expect(c, "before");
    EXPECT_FALSE(RemoteConfig::IsLoaded());
}

TEST_F(PlatformTest, ValuesResolveFromTheServiceAfterTheFetch) {
    RegisterLocals();
    ASSERT_TRUE(FetchJson(kRemote));
    // A boolean, a null and an empty text all read as if the key were absent. A fraction gives the
    // integer default, and so does 5000000000, while GetFloat still returns it.
    const Case cases[] = {
        {"absent", "dflt", -1, std::nullopt},
        {"local_int", "9", 9, 9.0f},              // the server wins
        {"local_text", "abc", -1, std::nullopt},  // undefined remotely: the handed-over local default
        {"local_enum", "DISPLAY", -1, std::nullopt},
        {"wrong_type", "dflt", -1, std::nullopt},
        {"null_value", "dflt", -1, std::nullopt},
        {"empty", "dflt", -1, std::nullopt},
        {"num_text", "12", 12, 12.0f},
        {"num", "5", 5, 5.0f},
        {"float", "2.5", -1, 2.5f},
        {"bad_num", "abc", -1, std::nullopt},
        {"big", "5000000000", -1, 5.0e9f},  // beyond 32 bits: no wrapped nonsense
    };
    for (const auto& c : cases) Expect(c, "after");
}

TEST_F(PlatformTest, DuplicateLocalDefaultKeepsTheFirstValue) {
    Params::Default();
    Params::Default("k", 1);
    Params::Default("k", 2);
    EXPECT_EQ(Params::GetInt("k", 0), 1);
    // The bare Default() call adds no entry of its own, so the single entry is "k".
    EXPECT_EQ(Params::parameters.size(), 1u);
    EXPECT_TRUE(engine::Log::Contains("REMOTE: [k] local default registered twice"));
}

TEST_F(PlatformTest, FailedOrMalformedFetchStillCompletesOnTheLocalDefaults) {
    struct Source {
        const char* name;
        std::string url;
    };
    // Two sources cannot be read at all and two deliver content that is not a JSON object. All
    // four must end the same way.
    const Source sources[] = {
        {"missing file", "file://" + (dir_ / "none.json").string()},
        {"closed port", "http://127.0.0.1:1/remote.json"},
        {"not an object", "file://" + WriteFile("array.json", "[1, 2]")},
        {"not json", "file://" + WriteFile("text.json", "publisher=IRON")},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.name);
        // Without the reset, the loaded flag of the previous source would end the wait at once and
        // the locals would count as registered twice.
        RemoteConfig::Reset();
        RegisterLocals();
        ASSERT_TRUE(FetchFromUrl(s.url));
        EXPECT_EQ(Params::GetInt("local_int", -1), 7);
        EXPECT_EQ(Params::GetString("local_text", "dflt"), "abc");
        // No default is registered for this key, so the caller's 9 comes back.
        EXPECT_EQ(Params::GetInt("fs_retry_count", 9), 9);
    }
}

TEST_F(PlatformTest, ServiceThatCannotStartLeavesTheGameOnLocalDefaults) {
    // Fails in SetDefaults, yet its getters would answer. Had it stayed installed and been asked,
    // local_int would not read 7.
    struct Broken final : RemoteConfigService {
        void SetDefaults(const Defaults&) override { throw std::runtime_error("no service"); }
        void FetchAndActivate(std::function<void()>) override {}
        std::optional<std::string> GetString(const std::string&) const override { return "x"; }
        std::optional<int64_t> GetLong(const std::string&) const override { return 1; }
        std::optional<double> GetDouble(const std::string&) const override { return 1; }
    };
    RegisterLocals();
    RemoteConfig::SetService(std::make_unique<Broken>());
    RemoteConfig::Connect();
    EXPECT_FALSE(RemoteConfig::IsLoaded());
    // Connect catches the exception and drops the service, so later reads have only the locals.
    EXPECT_EQ(RemoteConfig::GetService(), nullptr);
    EXPECT_EQ(Params::GetInt("local_int", -1), 7);
    EXPECT_TRUE(engine::Log::Contains("REMOTE: service could not start"));
}

namespace {

// Answers every connection with one fixed HTTP response; counts the requests for /remote.json.
class TinyHttpServer {
public:
    explicit TinyHttpServer(std::string body) : body_(std::move(body)) {}
    int Port() const { return server_.Port(); }
    int Requests() const { return requests_.load(); }

private:
    // The request is read before the answer goes out. The space after the path in the match keeps
    // longer paths from being counted, though they get the same body.
    void Handle(int fd) {
        std::string request;
        loopback::ReadHeader(fd, request);
        if (request.starts_with("GET /remote.json ")) requests_++;
        if (loopback::SendHeader(fd, 200, "OK", body_.size(), "Content-Type: application/json\r\n"))
            loopback::SendAll(fd, body_.data(), body_.size());
    }
    // Members are built in this order and destroyed in reverse, so the body and the counter exist
    // before the server starts and outlast it.
    std::string body_;
    std::atomic<int> requests_{0};
    loopback::Server server_{[this](int fd) { Handle(fd); }};  // last: it serves at once
};

}  // namespace

TEST_F(PlatformTest, FetchesOverHttpFromALocalServer) {
    TinyHttpServer server(R"({"vendor": "IRON", "progress_level": "abc", "revive_progress": 7.5})");
    RegisterLocals();
    ASSERT_TRUE(FetchFromUrl("http://127.0.0.1:" + std::to_string(server.Port()) + "/remote.json"));
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(Params::GetString("vendor", ""), "IRON");
    // The server sent "abc", which is no number, so the caller's default stands.
    EXPECT_EQ(Params::GetInt("progress_level", 50), 50);
    EXPECT_FLOAT_EQ(Params::GetFloat("revive_progress", 10), 7.5f);
    EXPECT_EQ(Params::GetInt("local_int", -1), 7);
}

TEST_F(PlatformTest, PackagedRemoteConfigParsesAndCarriesTheCodeDefaults) {
    // The directory macro is a string literal joined at compile time, so the packaged file is read
    // from the source tree.
    ASSERT_TRUE(FetchFromUrl("file://" TAPPORI_SOURCE_DIR "/data/remote_config.json"));
    EXPECT_EQ(Params::GetInt("fs_retry_count", -1), 9);
    EXPECT_EQ(Params::GetInt("progress_level", -1), 50);
    EXPECT_FLOAT_EQ(Params::GetFloat("revive_btn_close_delay", -1), 3.0f);
    // The default must come back, so the packaged file may hold no usable text here; an absent key
    // and an empty one look the same.
    EXPECT_EQ(Params::GetString("privacy_policy", "dflt"), "dflt");
}

// Values with a meaning have a range: past it they are clamped with one log line per key and
// value, and what does not parse falls back to the default.
TEST_F(PlatformTest, RangedReadsClampOutsideValuesAndSayItOnce) {
    RegisterLocals();
    ASSERT_TRUE(FetchJson(R"({"low": -5, "high": 1e30, "huge_int": 99999999999999999999, "in": 30,
      "text_high": "4000", "nan_text": "nan", "inf_text": "inf", "frac": 2.5, "list": [1]})"));
    struct RangedCase {
        const char* key;
        int32_t integer;  // GetInt(key, 10, 0, 60)
        float number;     // GetFloat(key, 10, 1, 60)
        bool logged;
    };
    // For "low", -5 becomes 0 in the integer range 0 to 60 and 1 in the float range 1 to 60. The
    // 20-digit number is clamped like any other large one. "nan" and "inf" give the default 10
    // without a line, and 2.5 is no integer but a valid float.
    const RangedCase cases[] = {
        {"low", 0, 1, true},         {"high", 60, 60, true},      {"huge_int", 60, 60, true},
        {"in", 30, 30, false},       {"text_high", 60, 60, true}, {"nan_text", 10, 10, false},
        {"inf_text", 10, 10, false}, {"frac", 10, 2.5f, false},   {"list", 10, 10, false},
        {"absent", 10, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Params::GetInt(c.key, 10, 0, 60), c.integer);
        EXPECT_FLOAT_EQ(Params::GetFloat(c.key, 10, 1, 60), c.number);
        // Looked up after both reads, so a clamp in either of them accounts for the line.
        EXPECT_EQ(engine::Log::Contains(std::string("REMOTE: [") + c.key + "] value"), c.logged);
    }
    // The loop above has already logged "high", so a hundred more reads must add nothing.
    size_t before = Lines().size();
    for (int i = 0; i < 100; ++i) Params::GetInt("high", 10, 0, 60);
    EXPECT_EQ(Lines().size(), before);  // said once, not once per read
}

// A deeply nested answer is refused as a whole before anything walks it.
TEST_F(PlatformTest, DeeplyNestedAnswerIsRefused) {
    RegisterLocals();
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The answer holds a valid local_int of 9. Reading 7 below shows that nothing was taken from
    // it.
    ASSERT_TRUE(FetchJson("{\"local_int\": 9, \"config_songs\": " + deep + "}"));
    EXPECT_EQ(Params::GetString("config_songs", "none"), "none");
    EXPECT_EQ(Params::GetInt("local_int", -1), 7);
    EXPECT_TRUE(engine::Log::Contains("answer is not a JSON object"));
    // Object, array, object make 3. Brackets inside strings do not count, and the escaped quote
    // does not end its string.
    EXPECT_EQ(Json::NestingDepth(R"({"a": "[[[[", "b": [{"c": "\"]]"}]})"), 3);
}
