// The timed rewards against a fake wall clock: the present's schedule, the wheel's hour and its
// spin maths, the daily streak, the stored values that cannot be trusted, and the cross-promotion
// list's row checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application/Controller.h"
#include "application/Counter.h"
#include "economy/ControllerApplications.h"
#include "economy/ControllerStore.h"
#include "economy/DailyReward.h"
#include "economy/PresentSchedule.h"
#include "economy/RewardStamps.h"
#include "economy/WheelPrize.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "framework/Storage.h"
#include "framework/Times.h"

namespace {

constexpr int32_t kTen = 1767261600;  // 2026-01-01 10:00:00

// Every test starts from freshly opened prefs, a fixed random seed, an empty log and a wall clock
// that reads the member `now`. A Counter, a hand-filled store and a Controller are linked to one
// another, so the reward code can be called without any screen. Time moves only when a test
// assigns `now`.
class RewardsClock : public ::testing::Test {
protected:
    void SetUp() override {
        if (engine::Prefs::IsOpen()) engine::Prefs::Close();
        engine::Prefs::Open("");
        engine::Random::InitState(5);
        RewardStamps::ResetLog();
        engine::Log::ClearRecent();
        now = kTen;
        // The lambda reads `now` on each call, so a test moves the clock by plain assignment and
        // need not install it again. It captures the fixture itself, which is why TearDown
        // replaces it before the fixture is gone.
        engine::Clock::SetWallClock([this] { return static_cast<double>(now); });
        scene = std::make_unique<engine::Scene>();
        counter = Counter::Build(*scene, nullptr);
        store = scene->CreateObject("Store")->AddComponent<ControllerStore>();  // filled by hand
        controller.counter = counter;
        controller.controllers.store = store;
        // The links run both ways: the controller finds the counter and store, and each of them
        // finds the controller. All of them must be set before a test credits gems or looks up a
        // skin.
        counter->controller = store->controller = &controller;
    }
    void TearDown() override {
        engine::Clock::SetWallClock({});
        // `counter` and `store` are plain pointers to components created in this scene, so neither
        // may be used after this line.
        scene.reset();
        engine::Prefs::Close();
    }
    int32_t Gems() const { return counter->values.currency; }
    static int32_t Saved(const char* key) { return Storage::GetInt(key); }

    int32_t now = 0;
    Controller controller;
    std::unique_ptr<engine::Scene> scene;
    Counter* counter = nullptr;
    ControllerStore* store = nullptr;
};

// ---- timed present -----------------------------------------------------------------------

TEST_F(RewardsClock, PresentRunsItsScheduleAndWrapsToTheSecondWait) {
    // The button's first creation starts the first wait.
    ASSERT_EQ(PresentSchedule::GetTime(), 0);
    // With nothing stored the index counts as 0, so this call starts the 5 minute wait and leaves
    // index 1 for the next one.
    PresentSchedule::ChangeTime();
    Storage::Save();
    EXPECT_EQ(Saved(PresentSchedule::kIndexKey), 1);

    // Index 0 gives 5 minutes and indices 1 to 6 give 15, 30, 60, 15, 45 and 60. The last two
    // entries are indices 1 and 2 again, which shows that the 5 minute wait is used only once.
    const std::vector<int32_t> minutes = {5, 15, 30, 60, 15, 45, 60, 15, 30};
    // The loop stops one entry short because each pass also checks the wait that follows,
    // `minutes[k + 1]`. Nine entries therefore make eight claims.
    for (size_t k = 0; k + 1 < minutes.size(); ++k) {
        const int32_t ready = PresentSchedule::GetTime();
        EXPECT_EQ(ready, now + minutes[k] * 60) << "wait " << k;
        now = ready;  // the moment itself still waits
        EXPECT_FALSE(PresentSchedule::Ready());
        EXPECT_FALSE(PresentSchedule::Claim(counter));
        // Readiness needs a time strictly later than the stored moment, so one more second turns
        // the refusal above into a gift.
        now = ready + 1;
        const int32_t gems = Gems();
        ASSERT_TRUE(PresentSchedule::Claim(counter)) << "wait " << k;
        EXPECT_EQ(Gems(), gems + PresentSchedule::kReward);
        EXPECT_EQ(Saved(Counter::PrefKey::currency), Gems()) << "the gems are saved with the new wait";
        EXPECT_EQ(Saved(PresentSchedule::kTimeElapsedKey), minutes[k + 1] * 60);
        // The successful claim has already started the next wait, so a second call in the same
        // second finds the present not ready and pays nothing.
        EXPECT_FALSE(PresentSchedule::Claim(counter)) << "one gift per wait";
    }
    // ChangeTime has run nine times, once by hand and once per claim. The first seven calls use
    // indices 0 to 6, the eighth uses 1 and the ninth uses 2, which leaves 3 stored.
    EXPECT_EQ(Saved(PresentSchedule::kIndexKey), 3) << "after index 6 the cycle resumes at 1, never 0";
}

// Each row stores a start, a length and an index, then reads the ready time and starts the
// following wait. Damaged values are replaced by usable ones, so the player neither loses the
// present nor waits longer than the longest wait.
TEST_F(RewardsClock, PresentSurvivesBadStoredValuesAndAClockSetBack) {
    struct Case {
        const char* name;
        int32_t current, elapsed, index;
        int32_t wantReady;  // GetTime() after the checks
        int32_t wantNextWait;
    };
    // `now` stays at kTen for all rows. A start of kTen - 100 with length 60 is ready at kTen -
    // 40; a start a day ahead counts as now; a length of -500 counts as 0; and 99999 is cut to
    // 3600. A bad index continues with the 15 minute wait of index 1.
    const Case cases[] = {
        {"index out of range resumes the cycle", kTen - 100, 60, 42, kTen - 40, 15 * 60},
        {"negative index", kTen - 100, 60, -3, kTen - 40, 15 * 60},
        {"wait begun in the future: from now", kTen + 86400, 15 * 60, 2, kTen + 15 * 60, 30 * 60},
        {"negative length", kTen - 100, -500, 2, kTen - 100, 30 * 60},
        {"length longer than any wait", kTen, 99999, 2, kTen + 3600, 30 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ChangeTime in the previous row wrote a new start, length and index, so the store is
        // emptied before the next row is set up.
        engine::Prefs::DeleteAll();
        RewardStamps::ResetLog();
        engine::Log::ClearRecent();
        Storage::SetInt(PresentSchedule::kTimeCurrentKey, c.current);
        Storage::SetInt(PresentSchedule::kTimeElapsedKey, c.elapsed);
        Storage::SetInt(PresentSchedule::kIndexKey, c.index);
        EXPECT_EQ(PresentSchedule::GetTime(), c.wantReady);
        EXPECT_LE(PresentSchedule::GetTime() - now, PresentSchedule::kLongestWait)
            << "no wait beyond an hour";
        PresentSchedule::ChangeTime();
        EXPECT_EQ(Saved(PresentSchedule::kTimeElapsedKey), c.wantNextWait);
    }
    // Each bad value is reported, once.
    engine::Prefs::DeleteAll();
    // The log and the record of what was already reported are both cleared, so the lines counted
    // below can come only from the two values of 99.
    RewardStamps::ResetLog();
    engine::Log::ClearRecent();
    Storage::SetInt(PresentSchedule::kIndexKey, 99);
    PresentSchedule::ChangeTime();
    // ChangeTime has just overwritten the index with a good one, so the bad value must be put back
    // to meet the check a second time.
    Storage::SetInt(PresentSchedule::kIndexKey, 99);
    PresentSchedule::ChangeTime();
    int lines = 0;
    for (const auto& l : engine::Log::Recent()) lines += l.find("[present.index]") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// The wait began 600 seconds ago and lasts 300, so it ended five minutes before `now` and the
// claim succeeds. The bonus is credited separately and needs no new wait; the two gifts together
// make 100 gems, and the saved balance matches.
TEST_F(RewardsClock, PresentVideoBonusCreditsASecondGift) {
    Storage::SetInt(PresentSchedule::kTimeCurrentKey, kTen - 600);
    Storage::SetInt(PresentSchedule::kTimeElapsedKey, 300);
    Storage::SetInt(PresentSchedule::kIndexKey, 1);
    ASSERT_TRUE(PresentSchedule::Claim(counter));
    PresentSchedule::CreditBonus(counter);
    EXPECT_EQ(Gems(), 100);
    EXPECT_EQ(Saved(Counter::PrefKey::currency), 100);
}

// ---- spin wheel --------------------------------------------------------------------------

TEST_F(RewardsClock, WheelSpinStopsOnTheDrawnSegment) {
    struct Row {
        int32_t index;
        float jitter, angle;
    };
    // The angle is -3600 - 45 * index + jitter: ten full turns, then the segment, then a small
    // offset. For index 3 and jitter 10 that is -3600 - 135 + 10 = -3725.
    for (const Row& r : {Row{0, 0, -3600}, Row{1, 0, -3645}, Row{3, 10, -3725}, Row{7, -10, -3925},
                         Row{4, 5.5f, -3774.5f}}) {
        const float a = WheelPrize::FinalAngle(r.index, r.jitter);
        EXPECT_FLOAT_EQ(a, r.angle) << "segment " << r.index;
        EXPECT_LE(std::abs(r.jitter), WheelPrize::kSegmentDegrees / 2) << "the pointer stays in the segment";
    }
    // 800 draws over eight segments average 100 each. The lower limit of 50 leaves room for
    // chance, and the fixed seed from SetUp makes the counts repeatable.
    std::vector<int> seen(8, 0);
    for (int k = 0; k < 800; ++k) {
        const int32_t i = WheelPrize::DrawIndex();
        // The range is asserted, not just expected, because the index is used to address `seen`
        // two lines later.
        ASSERT_GE(i, 0);
        ASSERT_LE(i, 7);
        ++seen[static_cast<size_t>(i)];
        const float j = WheelPrize::DrawJitter();
        ASSERT_GE(j, -10.0f);
        ASSERT_LE(j, 10.0f);
    }
    for (int n : seen) EXPECT_GT(n, 50) << "every segment is drawn";
}

TEST_F(RewardsClock, WheelWaitsAnHourFromEverySpin) {
    EXPECT_TRUE(WheelPrize::Free()) << "a fresh installation spins at once";
    WheelPrize::Stamp(3);  // a free spin at 10:00
    EXPECT_EQ(Saved(WheelPrize::kTimeKey), kTen + 3600);
    EXPECT_EQ(WheelPrize::Pending(), 3);
    // One second before the hour the hours part is 0 and the seconds part is 1. The wheel is free
    // at the exact moment of its stamp, unlike the present, which still waits at that moment.
    now = kTen + 3599;
    EXPECT_EQ(WheelPrize::TimeLeft(), 1);
    EXPECT_EQ(Times::HoursLeft(WheelPrize::GetTime()), 0);
    EXPECT_EQ(Times::SecondsLeft(WheelPrize::GetTime()), 1);
    EXPECT_FALSE(WheelPrize::Free());
    now = kTen + 3600;
    EXPECT_TRUE(WheelPrize::Free());

    // A video spin at 10:30 while the free one waits for 11:00 moves it to 11:30.
    now = kTen;
    WheelPrize::Stamp(0);
    now = kTen + 1800;
    // Stamp counts the hour from the spin itself and overwrites the earlier time. Adding to the
    // old stamp would give 12:00 instead of 11:30.
    WheelPrize::Stamp(1);
    EXPECT_EQ(WheelPrize::GetTime(), kTen + 1800 + 3600);
    WheelPrize::ClearPending();
    EXPECT_EQ(WheelPrize::Pending(), -1);
}

TEST_F(RewardsClock, WheelStampThatCannotBeTrusted) {
    // The clock went back a day: the wait is an hour at most, not 25.
    Storage::SetInt(WheelPrize::kTimeKey, kTen + 25 * 3600);
    // Reading the time left also repairs the stored stamp: 25 hours ahead becomes 3600 seconds,
    // and the next line finds kTen + 3600 saved. Without that write the wheel would stay at a full
    // hour until the clock caught up.
    EXPECT_EQ(WheelPrize::TimeLeft(), 3600);
    EXPECT_EQ(Saved(WheelPrize::kTimeKey), kTen + 3600);
    // A stamp held as text reads as a fresh installation.
    engine::Prefs::DeleteKey(WheelPrize::kTimeKey);
    engine::Prefs::SetString(WheelPrize::kTimeKey, "soon");
    EXPECT_TRUE(WheelPrize::Free());
    EXPECT_TRUE(engine::Log::Contains("[wheel.time] holds text"));
    // A pending prize outside the eight segments is none.
    Storage::SetInt(WheelPrize::kPrizeKey, 12);
    // Valid segments are 0 to 7 and -1 means no prize is waiting, so a stored 12 is never handed
    // out as a prize.
    EXPECT_EQ(WheelPrize::Pending(), -1);
}

// Available turns a drawn skin prize into gems when the store has no skin of that kind left to
// give. One LOCKED item is enough to keep the prize; SELECTED and NORMAL both count as owned.
TEST_F(RewardsClock, WheelSkinPrizesBecomeGemsWhenNothingIsLeft) {
    auto item = [](Item::Type t, int32_t index, Item::State s) {
        Item i;
        i.type = t;
        i.index = index;
        i.state = s;
        i.category = Item::Category::CURRENCY;
        i.price = 100;
        return i;
    };
    using W = WheelPrize::Type;
    // These are references into the store's own lists, so changing `plates[1].state` further down
    // is seen by the next Available call.
    auto& plates = store->structure.plates.currency;
    auto& balls = store->structure.balls.currency;
    plates = {item(Item::Type::PLATE, 2002, Item::State::SELECTED),
              item(Item::Type::PLATE, 2004, Item::State::LOCKED)};
    balls = {item(Item::Type::BALL, 2002, Item::State::SELECTED)};
    EXPECT_EQ(WheelPrize::Available(W::PLATE, store), W::PLATE);
    EXPECT_EQ(WheelPrize::Available(W::BALL, store), W::CURRENCY) << "every ball owned";
    plates[1].state = Item::State::NORMAL;
    EXPECT_EQ(WheelPrize::Available(W::PLATE, store), W::CURRENCY) << "every plate owned";
    EXPECT_EQ(WheelPrize::Available(W::CURRENCY, store), W::CURRENCY);
    EXPECT_EQ(WheelPrize::Available(W::NONE, store), W::NONE);
    // With no store to search, a skin prize also falls back to gems.
    EXPECT_EQ(WheelPrize::Available(W::PLATE, nullptr), W::CURRENCY);
}

// ---- daily reward ------------------------------------------------------------------------

TEST_F(RewardsClock, DailyStreakAdvancesBreaksAndWraps) {
    // The first start makes the first day due a minute later.
    Storage::SetInt(DailyReward::kTimeKey, kTen + 60 - 86400);
    EXPECT_FALSE(DailyReward::Due());
    now += 61;
    ASSERT_TRUE(DailyReward::Due());
    EXPECT_EQ(DailyReward::Begin(), 1);
    EXPECT_EQ(DailyReward::Claim(counter, 1), 50);
    EXPECT_EQ(DailyReward::Claim(counter, 1), 0) << "one claim per day";
    EXPECT_FALSE(DailyReward::Due());

    // The streak survives a gap of 47 hours and breaks at 49, when Begin returns to day 1 instead
    // of going on to day 3.
    now += 47 * 3600;  // 47 hours: the streak goes on
    EXPECT_EQ(DailyReward::Begin(), 2);
    EXPECT_EQ(DailyReward::Claim(counter, 2), 100);
    now += 49 * 3600;  // 49 hours: broken
    EXPECT_EQ(DailyReward::Begin(), 1);
    DailyReward::Claim(counter, 1);
    for (int day = 2; day <= 7; ++day) {
        // 25 hours is past the 24 hour wait but well inside the gap that keeps a streak, so each
        // pass moves on by exactly one day.
        now += 25 * 3600;
        EXPECT_EQ(DailyReward::Begin(), day);
        EXPECT_EQ(DailyReward::Claim(counter, day), DailyReward::Amount(day));
    }
    EXPECT_EQ(DailyReward::Amount(7), 5000);
    now += 25 * 3600;
    EXPECT_EQ(DailyReward::Begin(), 1) << "after day 7 the cycle restarts";
    DailyReward::Claim(counter, 1);
    now += 25 * 3600;
    EXPECT_EQ(DailyReward::Begin(), 2);
    // The terms follow the claims: days 1 and 2, day 1 after the break, days 2 to 7, then day 1 of
    // the new cycle, 8400 in all. The last Begin offers day 2 but is not claimed, so it adds
    // nothing.
    EXPECT_EQ(Gems(), 50 + 100 + 50 + 100 + 250 + 500 + 800 + 1500 + 5000 + 50);
    EXPECT_EQ(Saved(Counter::PrefKey::currency), Gems()) << "every claim is saved";
}

TEST_F(RewardsClock, DailyDayStartedButNotClaimedIsOfferedAgain) {
    Storage::SetInt(DailyReward::kTimeKey, kTen - 25 * 3600);
    Storage::SetInt(DailyReward::kIndexKey, 3);
    // Begin moves the stored day from 3 to 4 before anything is paid. Until that day is claimed,
    // Due stays true and Begin repeats 4, even though only ten minutes have passed.
    ASSERT_EQ(DailyReward::Begin(), 4);  // the board was shown, then the game was killed
    now += 600;
    EXPECT_TRUE(DailyReward::Due()) << "the unclaimed day brings the board back";
    EXPECT_EQ(DailyReward::Begin(), 4) << "the same day, not the next";
    EXPECT_EQ(DailyReward::Claim(counter, 4), 500);
    EXPECT_FALSE(DailyReward::Due());
    // Day 4 is settled and day 5 has not been offered by Begin, so asking for it directly pays
    // nothing.
    EXPECT_EQ(DailyReward::Claim(counter, 5), 0) << "only the day offered";
}

TEST_F(RewardsClock, DailyBadValuesAndAClockSetBack) {
    // A day stamp in the future: nothing is due, the 24 hours run from now.
    Storage::SetInt(DailyReward::kTimeKey, kTen + 10 * 86400);
    Storage::SetInt(DailyReward::kIndexKey, 2);
    EXPECT_FALSE(DailyReward::Due());
    EXPECT_EQ(DailyReward::NextDay(), kTen + 86400);
    EXPECT_GE(DailyReward::NextDay() - now, 0);
    // One second past the new 24 hours, Begin goes on from the stored day 2 to day 3: a clock set
    // back delays the reward but does not break the streak.
    now += 86401;
    EXPECT_EQ(DailyReward::Begin(), 3);

    // A day outside 1..7 counts as never shown: the next is day 1.
    for (int32_t bad : {0, 8, -4, 1000}) {
        // 30 hours is a gap that would continue a streak, so the answer of day 1 comes from the
        // bad index and not from a broken streak.
        Storage::SetInt(DailyReward::kTimeKey, now - 30 * 3600);
        Storage::SetInt(DailyReward::kIndexKey, bad);
        EXPECT_EQ(DailyReward::Begin(), 1) << bad;
        // An unclaimed day would be offered again, so each round claims its own before the next
        // bad value is stored.
        DailyReward::Claim(counter, 1);
    }
    EXPECT_TRUE(engine::Log::Contains("[promotion.index] holds 8"));
}

// ---- cross-promotion list ----------------------------------------------------------------

TEST(ApplicationsList, KeepsTheGoodRowsOfADamagedOrHostileList) {
    ControllerApplications apps;
    // Only the first and last rows are kept. The others fail on an id with extra characters, a
    // path as bundle, an empty name, a numeric id, a row that is not an object, a web address as
    // id and a line break in the name. The good last row shows that a bad one is skipped without
    // ending the load.
    apps.LoadFromText(R"J({"applications": [
        {"id": "com.vrell.one", "name": "One", "bundle": "com.vrell.one"},
        {"id": "com.vrell.two&x=javascript:alert(1)", "name": "Two", "bundle": "com.vrell.two"},
        {"id": "com.vrell.three", "name": "Three", "bundle": "../../../etc/passwd"},
        {"id": "com.vrell.four", "name": "", "bundle": "com.vrell.four"},
        {"id": 5, "name": "Five", "bundle": "com.vrell.five"},
        "six",
        {"id": "https://evil.example/x", "name": "Seven", "bundle": "com.vrell.seven"},
        {"id": "com.vrell.eight", "name": "Eight\nline", "bundle": "com.vrell.eight"},
        {"id": "com.vrell.nine", "name": "Nine", "bundle": "com.vrell.nine"}
    ]})J",
                      "test");
    ASSERT_EQ(apps.structure.applications.size(), 2u);
    EXPECT_EQ(apps.structure.applications[0].name, "One");
    EXPECT_EQ(apps.structure.applications[1].name, "Nine");
    for (int k = 0; k < 20; ++k) {
        const auto* a = apps.GetApplication();
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->name == "One" || a->name == "Nine");
    }

    // The first pass follows a load that kept two rows, so an unusable text must also clear what
    // was there before. With an empty list GetApplication returns null, which callers have to
    // check.
    for (const char* text : {"{not json", "[]", R"({"applications": 3})", ""}) {
        apps.LoadFromText(text, "broken");
        EXPECT_TRUE(apps.structure.applications.empty()) << text;
        EXPECT_EQ(apps.GetApplication(), nullptr);
    }
}

TEST(ApplicationsList, PackageNames) {
    // A name needs at least two parts joined by single dots, each starting with a letter; digits
    // and underscores may follow.
    for (const char* good : {"com.vrell.app", "a.b", "com.x_y.z9"})
        EXPECT_TRUE(ControllerApplications::IsPackageName(good)) << good;
    for (const char* bad : {"", "com", ".com.a", "com..a", "com.a.", "9com.a", "com.a/b", "com.a b",
                            "com.a?x=1", "com.a%2e", "http://x.y"})
        EXPECT_FALSE(ControllerApplications::IsPackageName(bad)) << bad;
    // Every character here is allowed, so the 202 character length alone is what gets it refused.
    EXPECT_FALSE(ControllerApplications::IsPackageName("a." + std::string(200, 'b')));
}

}  // namespace
