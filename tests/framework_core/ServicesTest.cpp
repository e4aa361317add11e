/*
 * Checks the framework's static services and free helpers: stored values, wall-clock timers,
 * random draws, text and JSON conversion, and the sound, music and vibration switches. Storage,
 * the clock and the switches keep process-wide state, so tests set the values they depend on and
 * reload a switch before reading it. Failed conversions are expected to throw, and their exact
 * messages are compared because they carry the faulty text or member name.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

#include "FrameworkFixture.h"
#include "engine/Audio.h"
#include "engine/Resources.h"
#include "framework/Extensions.h"
#include "framework/Json.h"
#include "framework/Math.h"
#include "framework/Music.h"
#include "framework/Sound.h"
#include "framework/Storage.h"
#include "framework/Times.h"
#include "framework/Vibration.h"

namespace {

using ServicesTest = FrameworkTest;

TEST_F(ServicesTest, StorageReadsAbsentKeysAsZeroAndBooleansAsExactlyOne) {
    EXPECT_EQ(Storage::GetInt("never"), 0);
    EXPECT_FALSE(Storage::GetBool("never"));
    EXPECT_FALSE(Storage::HasKey("never"));
    // The rate status is an exception to the zero default: with no stored value it reads as 1, and
    // a stored 0 is still returned as 0 further down.
    EXPECT_EQ(Storage::getRateStatus(), 1);
    EXPECT_EQ(Storage::getLastRate(), 0);

    Storage::SetBool("k", true);
    EXPECT_EQ(Storage::GetInt("k"), 1);
    // Booleans share the integer store and only 1 counts as true, so a 2 reads back as false.
    Storage::SetInt("k", 2);
    EXPECT_FALSE(Storage::GetBool("k"));
    // Starts from an absent key, which counts as 0: 0 + 5 - 7 = -2. Values may go below zero.
    Storage::IncreaseInt("n", 5);
    Storage::DecreaseInt("n", 7);
    EXPECT_EQ(Storage::GetInt("n"), -2);
    Storage::setRateStatus(0);
    EXPECT_EQ(Storage::getRateStatus(), 0);

    Storage::Clear();
    EXPECT_FALSE(Storage::HasKey("k"));
    EXPECT_EQ(Storage::getRateStatus(), 1);
}

TEST_F(ServicesTest, StorageKeysAreMadeOfTheirPartsAndLastForTheRingsOtherKeys) {
    // Make returns a reference into a ring of kRing buffers, not a string of its own. The
    // reference holds its text for the next kRing - 1 keys, which the loop below uses up exactly;
    // keep a copy when a key has to last longer.
    const std::string& first = StorageKey::Make("store.element.", 2, ".", -17, ".", std::string("state"));
    EXPECT_EQ(first, "store.element.2.-17.state");
    for (int i = 0; i < StorageKey::kRing - 1; ++i)
        EXPECT_EQ(StorageKey::Make("k", i), "k" + std::to_string(i));
    EXPECT_EQ(first, "store.element.2.-17.state");
    // A made key handed to Storage, which copies it into the next buffer for each read and write.
    Storage::SetInt(StorageKey::Make("missions.", 3), 4);
    Storage::IncreaseInt(StorageKey::Make("missions.", 3), 1);
    EXPECT_EQ(Storage::GetInt("missions.3"), 5);
}

TEST_F(ServicesTest, TimersCompareStrictlyAgainstTheLocalWallClock) {
    double now = 1'700'000'000.9;
    // The clock reads now by reference, so adding to the variable moves the time for the calls
    // that follow.
    engine::Clock::SetWallClock([&now] { return now; });
    EXPECT_EQ(Times::Now(), 1'700'000'000);  // truncated

    EXPECT_TRUE(Times::HoursElapsedSince("stamp", 24));  // no stamp: compared against 0
    Storage::SetInt("stamp", Times::Now());
    // Exactly 24 hours later the elapsed check is still false because it needs more than the given
    // span. One second more, 86401 s against 86400 s, turns it true.
    now += 24 * 3600;
    EXPECT_FALSE(Times::HoursElapsedSince("stamp", 24));
    EXPECT_TRUE(Times::DaysWithinSince("stamp", 2));
    now += 1;
    EXPECT_TRUE(Times::HoursElapsedSince("stamp", 24));
    // 1440 minutes are the same 24 hours, so both units have to agree.
    EXPECT_TRUE(Times::MinutesElapsedSince("stamp", 1440));
    // After 86401 s one day has elapsed and is no longer within one day; the two checks must not
    // both hold for the same span.
    EXPECT_FALSE(Times::DaysElapsedSince("stamp", 1) && Times::DaysWithinSince("stamp", 1));

    // 3725 s = 1 * 3600 + 2 * 60 + 5. Each getter returns its own part of the remaining time, not
    // the whole of it in that unit.
    const int32_t target = Times::Now() + 3725;
    EXPECT_EQ(Times::HoursLeft(target), 1);
    EXPECT_EQ(Times::MinutesLeft(target), 2);
    EXPECT_EQ(Times::SecondsLeft(target), 5);
    // Hours are the largest part and do not wrap at 24, so 30 hours stay 30.
    EXPECT_EQ(Times::HoursLeft(Times::Now() + 30 * 3600), 30);
    EXPECT_EQ(Times::Decorate(7), "07");
    EXPECT_EQ(Times::Decorate(12), "12");
}

TEST_F(ServicesTest, RandomDrawsCoverTheirRanges) {
    constexpr int kDraws = 101000;
    int ones = 0, notProbable = 0, zeroHits = 0;
    for (int i = 0; i < kDraws; ++i) {
        // Both bounds are inclusive for integers, so equal bounds leave a single possible value.
        EXPECT_EQ(Math::Random(3, 3), 3);
        ones += Math::Random(0, 1);
        notProbable += Math::Probably(100) ? 0 : 1;
        zeroHits += Math::Probably(0) ? 1 : 0;
    }
    // The tolerance is 2020 around 50500, more than ten standard deviations for a fair draw, so
    // chance alone will not fail it.
    EXPECT_NEAR(ones, kDraws / 2, kDraws / 50);
    // 101000 / 101 gives 1000 expected misses with a standard deviation near 32. Even a
    // probability of 100 can therefore fail, while 0 must not succeed at all.
    EXPECT_NEAR(notProbable, kDraws / 101, 300);  // about once in 101
    EXPECT_EQ(zeroHits, 0);
    for (int i = 0; i < 1000; ++i) {
        const float f = Math::Random(2.0f, 4.0f);
        EXPECT_TRUE(f >= 2 && f <= 4);
        // Chance returns a sign, 1 or -1, not a boolean.
        const int chance = Math::Chance(50);
        EXPECT_TRUE(chance == 1 || chance == -1);
    }
    // Range clamps a value to the bounds that follow it: -5 becomes 0 and 15 becomes 10.
    EXPECT_EQ(Math::Range(-5, 0, 10), 0);
    EXPECT_EQ(Math::Range(15, 0, 10), 10);
    EXPECT_FLOAT_EQ(Math::Range(0.5f, 0.0f, 1.0f), 0.5f);
}

TEST_F(ServicesTest, CollectionHelpers) {
    std::vector<int> v(20);
    std::iota(v.begin(), v.end(), 0);
    std::vector<int> shuffled = v;
    Shuffle(shuffled);
    // With 20 distinct values a fair shuffle keeps the original order about once in 20!, so
    // inequality is a usable check.
    EXPECT_NE(shuffled, v);
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), v.begin()));
    for (int i = 0; i < 100; ++i) {
        const int r = Random(v);
        EXPECT_TRUE(r >= 0 && r < 20);
    }
    std::vector<int> empty;
    EXPECT_THROW(Random(empty), std::out_of_range);

    std::vector<int> s{1, 2, 3};
    EXPECT_EQ(Swap(s, 0, 2), (std::vector<int>{3, 2, 1}));
    // Index 3 is one past the end and -1 lies before the start. Either leaves the vector as the
    // first swap made it, without throwing.
    EXPECT_EQ(Swap(s, 0, 3), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Swap(s, -1, 1), (std::vector<int>{3, 2, 1}));
}

TEST_F(ServicesTest, TextConversionsAndTheirErrors) {
    EXPECT_EQ(ToColor("#B46FD7"), ToColor("B46FD7"));
    const engine::Color c = ToColor("B46FD7");
    // Two hex digits make one channel, scaled to 0..1: 0xB4 is 180, and 180 / 255 is about 0.706.
    EXPECT_NEAR(c.r, 0xB4 / 255.0f, 1e-4);
    EXPECT_NEAR(c.b, 0xD7 / 255.0f, 1e-4);
    try {
        ToColor("nocolour");
        // Reached only when the call above did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid conversion: string (\"nocolour\") to color");
    }

    const std::map<std::string, std::string> m{{"a", "1"}, {"b", "2"}};
    EXPECT_EQ(ToStringFlattened(m, "=", ","), "a=1,b=2");
    // A null map gives an empty string. The cast is needed because a bare nullptr has no map type
    // to deduce.
    EXPECT_EQ(ToStringFlattened(static_cast<const std::map<std::string, std::string>*>(nullptr), "=", ","),
              "");

    struct Case {
        std::string text;
        int expected;
    };
    // Empty text counts as 0, surrounding blanks are dropped and one leading sign is accepted.
    for (const Case& k : {Case{"", 0}, Case{"42", 42}, Case{" -7 ", -7}, Case{"+3", 3}})
        EXPECT_EQ(ToInt(k.text, "t"), k.expected) << k.text;
    // The whole text has to be one number that fits an int: trailing letters, a double sign, a
    // lone sign and 99999999999, which is beyond 32 bits, are all rejected.
    for (const char* bad : {"abc", "4x", "+-1", "99999999999", "-"}) {
        try {
            ToInt(std::string(bad), "level");
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Invalid conversion: string (\"") + bad + "\") to int (level)");
        }
    }
    // The char overload gives the digit's value, 7, and not its character code, 55.
    EXPECT_EQ(ToInt('7', "c"), 7);
    try {
        ToInt('x', "digit");
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid conversion: char ('x') to int (digit)");
    }

    // Blanks go from around each piece as well as from the ends of the text.
    EXPECT_EQ(TrimSplit("  a , b ,c  ", ','), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(UppercaseFirstLetter("gift"), "Gift");
    EXPECT_EQ(UppercaseFirstLetter(""), "");
    EXPECT_EQ(ToPowerOf(3, 4), 81);
    EXPECT_EQ(ToPowerOf(3, 0), 1);
    EXPECT_EQ(WithAlpha(engine::Color::White(), 0.5f), (engine::Color{1, 1, 1, 0.5f}));
}

struct Entry {
    // The initial values double as JSON defaults: a member absent from the text keeps them.
    int Price = 5;
    std::string Name = "none";
    std::vector<int> tags;
};
// The listed names are the JSON keys as well, spelled and cased the same. Keys outside the list,
// such as extra in the test below, are ignored.
TAPPORI_JSON(Entry, Price, Name, tags)
struct Catalogue {
    std::vector<Entry> items;
    bool open = true;
};
TAPPORI_JSON(Catalogue, items, open)

TEST_F(ServicesTest, JsonMapsMembersByNameAndNamesTheFaultyOne) {
    const Catalogue c =
        Json::FromText<Catalogue>(R"({"items":[{"Price":10},{"Name":"b","extra":1}]})", "cat");
    ASSERT_EQ(c.items.size(), 2u);
    EXPECT_EQ(c.items[0].Price, 10);
    EXPECT_EQ(c.items[0].Name, "none");
    EXPECT_EQ(c.items[1].Price, 5);
    EXPECT_EQ(c.items[1].Name, "b");
    EXPECT_TRUE(c.open);

    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"Price":"ten"})", "JSON: [entry] member \"Price\": type must be number, but is string"},
        {R"({"tags":[1,"x"]})", "JSON: [entry] member \"tags\": type must be number, but is string"},
        {R"([1])", "JSON: [entry] type must be object, but is array"},
        {R"({"Price":)", "JSON: [entry] does not parse"},
    };
    // The position of each fault decides the wording: a member's type, the type of the whole
    // value, or text that does not parse at all.
    for (const Case& k : cases) {
        try {
            Json::FromText<Entry>(k.text, "entry");
            ADD_FAILURE() << k.text;
        } catch (const std::runtime_error& e) {
            // rfind with position 0 tests for a prefix, so whatever detail follows the expected
            // text does not matter.
            EXPECT_EQ(std::string(e.what()).rfind(k.message, 0), 0u) << e.what();
        }
    }
    try {
        Json::FromText<Catalogue>(R"({"items":[{"Price":true,"Name":3}]})", "cat");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // Nested members are reported as a dotted path without the array index. Price is given a
        // boolean here and is not the one named: it converts to a number, while 3 does not convert
        // to a string.
        EXPECT_STREQ(e.what(), "JSON: [cat] member \"items.Name\": type must be string, but is number");
    }
}

TEST_F(ServicesTest, JsonLoadsPackagedResourcesAndReportsMissingOnes) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tappori-fw-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data" / "Json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Get reads it.
    std::ofstream(dir / "data" / "Json" / "structure.test.json") << R"({"Price": 42})";
    engine::Resources::Init((dir / "data").string(), (dir / "profile").string());

    EXPECT_EQ(Json::Get<Entry>("structure.test").Price, 42);
    try {
        Json::Get<Entry>("structure.absent");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "JSON: [structure.absent] is missing");
    }
    engine::Resources::Init("", "");
    std::filesystem::remove_all(dir);
}

// Records the styles that reach the device service, so a test can tell a swallowed request from a
// delivered one.
class FakeVibrator : public Vibration::Service {
public:
    std::vector<int> styles;
    void Vibrate(int32_t style) override { styles.push_back(style); }
    bool Support() override { return true; }
};

TEST_F(ServicesTest, SwitchesPersistAndAreReadOnce) {
    // The switches cache their state in statics. Reload drops what an earlier test may have left
    // there.
    Sound::Reload();
    Music::Reload();
    Vibration::Reload();
    EXPECT_EQ(Sound::GetState(), Sound::State::ENABLE);
    EXPECT_EQ(Sound::ChangeState(), Sound::State::DISABLE);
    // The stored number is 1 for disabled, so an absent key, read as 0, means enabled.
    EXPECT_EQ(Storage::GetInt("states.sound"), 1);
    EXPECT_EQ(engine::Prefs::DirtyCount(), 0u);  // saved at once

    // Read once: a later store change is not seen until the next launch.
    engine::Prefs::SetInt("states.vibration", 1);
    Vibration::Reload();
    EXPECT_EQ(Vibration::GetState(), Vibration::State::DISABLE);
    engine::Prefs::SetInt("states.vibration", 0);
    EXPECT_EQ(Vibration::GetState(), Vibration::State::DISABLE);

    auto fake = std::make_shared<FakeVibrator>();
    Vibration::SetService(fake);
    Vibration::Vibrate(Vibration::Style::MEDIUM);
    // The switch is off, so the request stops before the service.
    EXPECT_TRUE(fake->styles.empty());
    EXPECT_EQ(Vibration::ChangeState(), Vibration::State::ENABLE);
    EXPECT_EQ(engine::Prefs::GetInt("states.vibration"), 0);
    Vibration::Vibrate(Vibration::Style::MEDIUM);
    Vibration::Vibrate(Vibration::Style::HEAVY);
    // Only the two requests made after switching on arrive, as the numeric values of MEDIUM and
    // HEAVY.
    EXPECT_EQ(fake->styles, (std::vector<int>{2, 3}));
    Vibration::SetService(nullptr);

    // Puts sound back on in the store, then drops both cached states so that later tests do not
    // inherit them.
    Sound::ChangeState();
    Sound::Reload();
    Vibration::Reload();
}

TEST_F(ServicesTest, MusicSwitchPausesEverySourceAndFadeRespectsIt) {
    Music::Reload();
    Sound::Reload();
    engine::Audio::Init(true);
    engine::GameObject* g = scene->CreateObject("audio");
    auto* music = g->AddComponent<engine::AudioSource>();
    music->music = true;
    music->clip = engine::AudioClip::Tone(440, 10, 0.5f, "music");
    auto* sound = g->AddComponent<engine::AudioSource>();
    sound->clip = engine::AudioClip::Tone(880, 10, 0.5f, "sound");
    music->Play();
    sound->Play();
    // Audio time is moved by hand here, apart from the frame loop, which makes the positions
    // predictable.
    engine::Audio::Step(0.5f);
    const double m0 = music->GetTime(), s0 = sound->GetTime();
    EXPECT_GT(m0, 0.4);

    // The music switch halts both sources, including the one not marked as music, and keeps their
    // positions for the later resume.
    EXPECT_EQ(Music::ChangeState(), Music::State::DISABLE);
    engine::Audio::Step(0.5f);
    EXPECT_DOUBLE_EQ(music->GetTime(), m0);
    EXPECT_DOUBLE_EQ(sound->GetTime(), s0);
    bool faded = false;
    // With music off Fade returns an inactive tween and drops the callback. The 1.5 s run below
    // outlasts the 1 s fade to prove it does not come late.
    EXPECT_FALSE(Music::Fade(music, 1, 0, 1, [&](engine::AudioSource*) { faded = true; }).IsActive());
    Run(1.5f);
    EXPECT_FALSE(faded);

    EXPECT_EQ(Music::ChangeState(), Music::State::ENABLE);
    engine::Audio::Step(0.5f);
    EXPECT_GT(music->GetTime(), m0);
    EXPECT_GT(sound->GetTime(), s0);
    engine::AudioSource* seen = nullptr;
    Music::Fade(music, 1, 0.2f, 0.8f, [&](engine::AudioSource* s) { seen = s; });
    // The start volume is applied by the call itself, before a frame has run.
    EXPECT_FLOAT_EQ(music->volume, 0.2f);
    Run(1.2f);
    EXPECT_EQ(seen, music);
    EXPECT_FLOAT_EQ(music->volume, 0.8f);

    music->Stop();
    sound->Stop();
    engine::Audio::Shutdown();
}

}  // namespace
