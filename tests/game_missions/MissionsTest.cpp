// Missions: generation by mission number, stored missions, progress and its finish-screen steps,
// the games-limited reset, descriptions and skipping.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "economy/ControllerMissions.h"
#include "economy/Mission.h"
#include "engine/App.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "framework/PopupsPopup.h"
#include "framework/Storage.h"
#include "platform/Tracker.h"
#include "platform/providers/AnalyticsSinks.h"

using State = Controller::State;
using MT = Mission::Type;
using MB = Mission::Behaviour;
using MS = Mission::State;

namespace {

// Drives ControllerMissions with no booted game: the tests set the controller's state by hand and
// call OnGame, OnCurrency, OnScore and OnFinish in the order a run would. Only tweens move time
// here, through Wait, so the delayed steps that OnFinish leaves behind do not happen until a test
// asks for them.
class MissionsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Prefs are global to the process, so a store left open by an earlier test is closed
        // before this one opens its own.
        if (engine::Prefs::IsOpen()) engine::Prefs::Close();
        engine::Prefs::Open("");
        // A fixed seed gives tests that generate missions the same draws on each run.
        // GenerationFollowsTheMissionNumber sets its own seeds instead.
        engine::Random::InitState(3);
    }
    void TearDown() override {
        // A test may end with delayed steps still waiting. They are dropped first, so that none
        // can run on a mission or controller whose scene is gone; the store closes last.
        engine::Tweens::KillAll();
        scene.reset();
        engine::Prefs::Close();
    }
    // Acts as a new launch over the same storage: the old scene goes, and the new controller knows
    // only what was saved. Tests call it a second time to see what survives. Pointers and
    // references taken before such a call belong to the old launch, so fetch them again through
    // missions or M().
    ControllerMissions* Make() {
        scene = std::make_unique<engine::Scene>();
        missions = ControllerMissions::Build(*scene, nullptr);
        // Both the controller and its MENU state are in place before OnStart, so the start-up code
        // finds them as it would in the menu.
        missions->controller = &controller;
        controller.state = State::MENU;
        missions->OnStart();
        return missions;
    }
    // Stores mission n as if generated earlier and makes it the current one.
    void StoreCurrent(int32_t n, MT type, MB behaviour, int32_t complete, int32_t games = 0) {
        // Only the fields below are written. Start, plays and attempts keep what storage holds,
        // which is zero unless the test has set them.
        Storage::SetInt(Mission::Key(n), 1);
        Storage::SetInt(Mission::Key(n, "type"), static_cast<int32_t>(type));
        Storage::SetInt(Mission::Key(n, "behaviour"), static_cast<int32_t>(behaviour));
        Storage::SetInt(Mission::Key(n, "state"), static_cast<int32_t>(MS::NORMAL));
        Storage::SetInt(Mission::Key(n, "values.complete"), complete);
        Storage::SetInt(Mission::Key(n, "values.games"), games);
        Storage::SetInt(Mission::Key(n, "values.currency"), 40);
        // The index key counts the missions already passed, one less than the current number: for
        // n = 4 it holds 3, and the Make below then comes up with mission 4.
        Storage::SetInt(ControllerMissions::kIndexKey, n - 1);
        Make();
    }
    void Enter(State s) {
        // OnFinish judges a run by the state before FINISH, so the old state must move into p
        // first. Entering LOSE and then FINISH leaves p at LOSE, which counts as a lost game;
        // STORE and then FINISH does not.
        controller.p = controller.state;
        controller.state = s;
    }
    void Wait(float seconds) {
        // Steps tweens in frames of a sixtieth of a second, so 0.2 s is about 12 steps. That is
        // long enough for the delayed step of OnFinish; no other clock moves.
        for (float t = 0; t < seconds; t += 1.0f / 60) engine::Tweens::Step(1.0f / 60, 1.0f / 60);
    }
    // One run: the game starts, gems and points come in, it is lost and the finish screen opens.
    void Play(int32_t gems, int32_t points = 0) {
        Enter(State::GAME);
        missions->OnGame();
        // Gems arrive one by one, as pickups do, so a mission can complete part way through the
        // loop and ignore the rest.
        for (int32_t i = 0; i < gems; ++i) missions->OnCurrency(1);
        if (points) missions->OnScore(points);
        // No callback belongs to LOSE. It is entered only to become the previous state when
        // OnFinish looks.
        Enter(State::LOSE);
        Enter(State::FINISH);
        // Returns with the delayed step still pending. Tests that check values just after Play see
        // the mission before that step, and those that call Wait(0.2f) see it after.
        missions->OnFinish();
    }
    // Looks the mission up on each call because NextMission can put another object in its place or
    // refill the same one. A reference kept across a move may therefore show a different mission.
    Mission& M() { return *missions->GetCurrentMission(); }

    Controller controller;
    std::unique_ptr<engine::Scene> scene;
    // Null until Make or StoreCurrent has run, so M() and the event helpers need one of them
    // first.
    ControllerMissions* missions = nullptr;
};

}  // namespace

// Walks missions 1 to 30 for each of 25 seeds and checks each against the ranges for its number.
// Up to mission 6 the targets are small and progressive; from 7 on they are larger and some are
// limited to a number of games.
TEST_F(MissionsFixture, GenerationFollowsTheMissionNumber) {
    bool limited = false;
    std::set<int32_t> firstTargets;
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        // Without this the missions stored under the previous seed would be loaded again and the
        // new seed would draw nothing.
        engine::Prefs::DeleteAll();
        engine::Random::InitState(seed);
        Make();
        // A type may not match either of the two before it. With three types in use, the first two
        // picks fix the rest: GAMES, SCORE, CURRENCY, then GAMES again. NONE lets the first two
        // missions pass, as no real mission has that type.
        MT before2 = MT::NONE, before1 = MT::NONE;
        for (int32_t n = 1; n <= 30; ++n) {
            // This reference may be refilled by NextMission, so all checks on m come before that
            // call and the type is copied into before1.
            const Mission& m = M();
            SCOPED_TRACE("seed " + std::to_string(seed) + " mission " + std::to_string(n));
            ASSERT_EQ(m.index, n);
            EXPECT_EQ(Storage::GetInt(ControllerMissions::kIndexKey), n - 1);
            EXPECT_NE(m.type, before1);
            EXPECT_NE(m.type, before2);
            EXPECT_TRUE(m.type == MT::GAMES || m.type == MT::CURRENCY || m.type == MT::SCORE);
            EXPECT_EQ(m.state, MS::NORMAL);
            EXPECT_TRUE(m.values.currency >= 30 && m.values.currency <= 80 && m.values.currency % 10 == 0);
            EXPECT_EQ(m.values.start + m.values.plays + m.values.attempts, 0);
            const int32_t c = m.values.complete, g = m.values.games;
            if (n <= 6) {
                EXPECT_EQ(m.behaviour, MB::PROGRESSIVE);
                EXPECT_EQ(g, 0);
                const bool target = m.type == MT::GAMES      ? c == 2
                                    : m.type == MT::CURRENCY ? c == 10 || c == 20
                                                             : c == 1000 || c == 2000;
                EXPECT_TRUE(target) << c;
                // Mission 1 can ask for 2 games, 10 or 20 gems, or 1000 or 2000 points. Collecting
                // what the seeds give shows below that the draw really varies.
                if (n == 1) firstTargets.insert(c);
            } else if (m.behaviour == MB::GAMES) {
                limited = true;
                // Stops the test instead of going on, because g is a factor of the divisor below
                // and zero would divide by zero.
                ASSERT_TRUE(g >= 1 && g <= 5) << g;
                // The target is g times a multiplier: gems 5 to 25 per game, points 2000 to 8000.
                const int32_t unit = m.type == MT::CURRENCY ? 5 * g : 1000 * g;
                // For g = 3 the gem unit is 15, so targets run from 15 to 75; the points unit is
                // 3000, so they run from 6000 to 24000.
                const int32_t low = m.type == MT::CURRENCY ? 1 : 2, high = m.type == MT::CURRENCY ? 5 : 8;
                EXPECT_NE(m.type, MT::GAMES) << "a games-type mission is always progressive";
                EXPECT_TRUE(c % unit == 0 && c / unit >= low && c / unit <= high) << c;
            } else {
                EXPECT_EQ(m.behaviour, MB::PROGRESSIVE);
                EXPECT_EQ(g, 0);
                const bool target = m.type == MT::GAMES      ? c >= 3 && c <= 7
                                    : m.type == MT::CURRENCY ? c % 10 == 0 && c >= 10 && c <= 200
                                                             : c % 1000 == 0 && c >= 2000 && c <= 50000;
                EXPECT_TRUE(target) << c;
            }
            // What was generated is what a later launch loads.
            const auto loaded = std::make_shared<Mission>(&controller, n);
            EXPECT_EQ(loaded->type, m.type);
            EXPECT_EQ(loaded->behaviour, m.behaviour);
            EXPECT_EQ(loaded->values.complete, c);
            EXPECT_EQ(loaded->values.games, g);
            EXPECT_EQ(loaded->values.currency, m.values.currency);
            // Shifted before moving on, oldest first; the other way round both would hold the same
            // type.
            before2 = before1;
            before1 = m.type;
            missions->NextMission();
        }
    }
    // Which behaviour comes up is left to the draw. This makes sure the games-limited branch was
    // reached at all, since its checks would otherwise pass by never running.
    EXPECT_TRUE(limited) << "games-limited missions appear from mission 7 on";
    EXPECT_GE(firstTargets.size(), 3u);
}

// The next mission takes the place of the one before, unless something still holds that one:
// then the held mission stays as it was and the next is a mission of its own.
TEST_F(MissionsFixture, NextMissionLeavesAHeldMissionAsItWas) {
    Make();
    missions->NextMission();
    ASSERT_EQ(M().index, 2);
    // The extra shared pointer is what counts as holding the mission. The numbers are copied as
    // well, because comparing the object with itself would prove nothing.
    std::shared_ptr<Mission> held = missions->mission;
    const Mission::Values heldValues = held->values;
    missions->NextMission();
    EXPECT_EQ(held->index, 2);
    EXPECT_EQ(held->values.complete, heldValues.complete);
    EXPECT_EQ(held->values.currency, heldValues.currency);
    EXPECT_NE(missions->mission, held);
    EXPECT_EQ(M().index, 3);
    // With the last outside holder gone the old object may be used again. The test does not ask
    // whether it is, only that mission 4 shows no leftovers in its state and counters.
    held.reset();
    missions->NextMission();
    EXPECT_EQ(M().index, 4);
    EXPECT_EQ(Storage::GetInt(ControllerMissions::kIndexKey), 3);
    EXPECT_EQ(M().state, MS::NORMAL);
    EXPECT_EQ(M().values.start + M().values.plays + M().values.attempts, 0);
}

// Missions held in turn and let go: a held one never changes, a let-go one may become a later
// mission, and the current one always reads as that mission made afresh.
TEST_F(MissionsFixture, HeldMissionsStayAsTheyWereWhileTheObjectsAreUsedAgain) {
    Make();
    // Keeps the number and text as read at the time of holding, to be compared with the live
    // object after each later move.
    struct Held {
        std::shared_ptr<Mission> mission;
        int32_t index;
        std::string description;
    };
    std::vector<Held> held;
    auto hold = [&] { held.push_back({missions->mission, M().index, M().Description()}); };
    // h: hold the current one and move on; r: let the oldest held go; R: let all go; n: move on.
    const char* steps = "hRhhrhRnn";
    // The script goes: hold 1, let it go, hold 2 and 3, let 2 go, hold 4, let 3 and 4 go, then two
    // plain moves. It ends on mission 7. An r needs at least one mission held, since it erases the
    // first.
    for (const char* step = steps; *step; ++step) {
        if (*step == 'h') hold();
        if (*step == 'r') held.erase(held.begin());
        if (*step == 'R') held.clear();
        // Letting go does not move on, so there is no new mission to check until the next h or n.
        if (*step == 'r' || *step == 'R') continue;
        const int32_t next = M().index + 1;
        missions->NextMission();
        ASSERT_EQ(M().index, next);
        // A Mission built afresh from the same number takes its values from storage. Equal texts
        // mean the current object carries nothing over from a mission it held before.
        EXPECT_EQ(M().Description(), Mission(M().controller, next).Description()) << next;
        for (const Held& h : held) {
            EXPECT_NE(h.mission, missions->mission);
            EXPECT_EQ(h.mission->index, h.index);
            EXPECT_EQ(h.mission->Description(), h.description) << h.index;
        }
    }
}

TEST_F(MissionsFixture, StoredMissionLoadsWithoutRegenerating) {
    StoreCurrent(5, MT::SCORE, MB::GAMES, 6000, 3);
    // StoreCurrent has already built a controller, so these three values reach a mission only
    // through the second Make.
    Storage::SetInt(Mission::Key(5, "values.start"), 1500);
    Storage::SetInt(Mission::Key(5, "values.plays"), 2);
    Storage::SetInt(Mission::Key(5, "values.attempts"), 7);
    Make();
    const Mission& m = M();
    EXPECT_EQ(m.index, 5);
    EXPECT_EQ(m.type, MT::SCORE);
    EXPECT_EQ(m.behaviour, MB::GAMES);
    EXPECT_EQ(m.values.complete, 6000);
    EXPECT_EQ(m.values.start, 1500);
    // Progress splits in two: start is what earlier runs banked, current is what this run has
    // added. A new launch has no run yet.
    EXPECT_EQ(m.values.current, 0);
    EXPECT_EQ(m.values.games, 3);
    EXPECT_EQ(m.values.plays, 2);
    EXPECT_EQ(m.values.attempts, 7);
    EXPECT_EQ(m.values.currency, 40);
    EXPECT_FALSE(m.reset);
    EXPECT_EQ(m.GetDescription(), "GET 6000 POINTS (1 GAME LEFT)");
}

TEST_F(MissionsFixture, GamesMissionCompletesAtTheSecondGameStartAndIsReplacedAtFinish) {
    StoreCurrent(4, MT::GAMES, MB::PROGRESSIVE, 2);
    // The first game start adds 1 to current, and after the finish it stands in start: 1 of the 2
    // games.
    Play(0);
    Wait(0.2f);
    EXPECT_EQ(M().state, MS::NORMAL);
    EXPECT_EQ(M().values.start, 1);

    Enter(State::GAME);
    // Banked 1 plus this start's 1 reaches the target of 2, so the mission completes as the game
    // begins, not when it ends.
    missions->OnGame();
    EXPECT_EQ(M().state, MS::COMPLETE);
    EXPECT_EQ(Storage::GetInt(Mission::Key(4, "state")), 2);  // saved at once
    missions->OnScore(100);
    EXPECT_EQ(M().values.start + M().values.current, 2);  // nothing counts after completion

    Enter(State::LOSE);
    Enter(State::FINISH);
    missions->OnFinish();
    // The replacement happens inside OnFinish, before any tween step. The index key goes from 3 to
    // 4 and, with nothing skipped, four missions count as completed.
    EXPECT_EQ(missions->GetCurrentMissionIndex(), 5);
    EXPECT_EQ(Storage::GetInt(ControllerMissions::kIndexKey), 4);
    EXPECT_EQ(missions->GetCompleteMissions(), 4);
    Wait(0.2f);  // the replaced mission's delayed step still runs on it
    EXPECT_EQ(Storage::GetInt(Mission::Key(4, "state")), 2);
    EXPECT_EQ(Storage::GetInt(Mission::Key(4, "values.start")), 2);
    EXPECT_EQ(M().index, 5);
}

TEST_F(MissionsFixture, EventsCountOnlyDuringARunAndByType) {
    StoreCurrent(2, MT::CURRENCY, MB::PROGRESSIVE, 20);
    missions->OnCurrency(5);  // menu: a reward, not a pickup
    Enter(State::GAME);
    missions->OnGame();
    missions->OnScore(900);  // points do not count for gems
    missions->OnCurrency(3);
    missions->OnJump(1);
    missions->OnBoost(1);
    EXPECT_EQ(M().values.current, 3);
    // OnFinish is not called, so the 3 gems stay in current, and the state alone keeps the next 5
    // out.
    Enter(State::FINISH);
    missions->OnCurrency(5);
    EXPECT_EQ(M().values.current, 3);
}

TEST_F(MissionsFixture, GamesLimitedMissionResetsAfterItsLastGame) {
    StoreCurrent(8, MT::CURRENCY, MB::GAMES, 10, 2);
    EXPECT_EQ(missions->GetCurrentMissionDescription(), "COLLECT 10 GEMS IN 2 GAMES");
    // Two ways to the same text: this one hands out a kept text, so it is read again after each
    // change to show that it follows.
    EXPECT_EQ(missions->CurrentMissionDescription(), "COLLECT 10 GEMS IN 2 GAMES");

    Play(4);
    Wait(0.2f);
    EXPECT_EQ(M().values.start, 4);
    EXPECT_EQ(missions->GetCurrentMissionDescription(), "COLLECT 10 GEMS (1 GAME LEFT)");
    EXPECT_EQ(missions->CurrentMissionDescription(), "COLLECT 10 GEMS (1 GAME LEFT)");  // kept text refilled

    Play(4);  // 8 of 10 in the two games allowed
    // 4 + 4 = 8 gems, short of 10, and both games are used. OnFinish only marks the reset; the 8
    // stays readable until the delayed step clears it, while the description already starts over.
    EXPECT_TRUE(M().reset);
    EXPECT_EQ(M().values.start, 8);
    EXPECT_EQ(missions->GetCurrentMissionDescription(), "COLLECT 10 GEMS IN 2 GAMES");
    Wait(0.2f);
    EXPECT_FALSE(M().reset);
    EXPECT_EQ(M().values.start, 0);
    EXPECT_EQ(M().values.plays, 0);
    EXPECT_EQ(M().values.attempts, 2);  // kept through the reset
    EXPECT_EQ(M().state, MS::NORMAL);
    EXPECT_EQ(missions->GetCurrentMissionIndex(), 8);
    EXPECT_EQ(Storage::GetInt(Mission::Key(8, "values.plays")), 0);
    EXPECT_EQ(Storage::GetInt(Mission::Key(8, "values.attempts")), 2);
    EXPECT_EQ(missions->GetCurrentMissionDescription(), "COLLECT 10 GEMS IN 2 GAMES");

    // Within the allowed games the progress adds up.
    Play(6);
    Wait(0.2f);
    Enter(State::GAME);
    missions->OnGame();
    // 6 gems are banked from the game before, so the fourth pickup reaches 10. The last two come
    // after completion and change nothing.
    for (int i = 0; i < 6; ++i) missions->OnCurrency(1);
    EXPECT_EQ(M().state, MS::COMPLETE);
}

TEST_F(MissionsFixture, FinishAfterANonLosingStateCountsNoGame) {
    StoreCurrent(3, MT::SCORE, MB::PROGRESSIVE, 1000);
    // Coming back from the store enters FINISH again with no run in between, so it must not use up
    // a game or an attempt.
    Enter(State::STORE);
    Enter(State::FINISH);
    missions->OnFinish();
    EXPECT_EQ(M().values.plays, 0);
    EXPECT_EQ(M().values.attempts, 0);

    // A completed level counts no game either, but its points are banked and saved.
    Enter(State::GAME);
    missions->OnGame();
    missions->OnScore(400);
    Enter(State::COMPLETE);
    Enter(State::FINISH);
    missions->OnFinish();
    Wait(0.2f);
    EXPECT_EQ(M().values.plays, 0);
    EXPECT_EQ(M().values.attempts, 0);
    EXPECT_EQ(Storage::GetInt(Mission::Key(3, "values.start")), 400);

    // A completed mission is replaced whatever the previous state was.
    M().state = MS::COMPLETE;
    Enter(State::MORE);
    Enter(State::FINISH);
    missions->OnFinish();
    EXPECT_EQ(missions->GetCurrentMissionIndex(), 4);
}

TEST_F(MissionsFixture, Descriptions) {
    // A row sets all seven inputs, because one Mission is overwritten row after row and a missing
    // field would keep its last value.
    struct Case {
        MT type;
        MB behaviour;
        int32_t complete, games, plays;
        bool reset;
        MS state;
        const char* text;
    };
    // Games left are games minus plays: 3 - 1 gives "2 GAMES LEFT". That form needs a game already
    // played, no pending reset and a NORMAL state; otherwise the full limit is named. A GAMES type
    // ignores the limit, and ONCE or NONE gives no text.
    const Case cases[] = {
        {MT::GAMES, MB::PROGRESSIVE, 3, 0, 0, false, MS::NORMAL, "PLAY 3 GAMES"},
        {MT::GAMES, MB::GAMES, 4, 2, 1, false, MS::NORMAL, "PLAY 4 GAMES"},
        {MT::CURRENCY, MB::PROGRESSIVE, 40, 0, 3, false, MS::NORMAL, "COLLECT 40 GEMS"},
        {MT::CURRENCY, MB::GAMES, 15, 3, 1, false, MS::NORMAL, "COLLECT 15 GEMS (2 GAMES LEFT)"},
        {MT::CURRENCY, MB::GAMES, 15, 3, 0, false, MS::NORMAL, "COLLECT 15 GEMS IN 3 GAMES"},
        {MT::CURRENCY, MB::GAMES, 5, 1, 0, false, MS::NORMAL, "COLLECT 5 GEMS IN 1 GAME"},
        {MT::SCORE, MB::PROGRESSIVE, 2000, 0, 0, false, MS::NORMAL, "GET 2000 POINTS"},
        {MT::SCORE, MB::GAMES, 8000, 2, 1, false, MS::NORMAL, "GET 8000 POINTS (1 GAME LEFT)"},
        {MT::SCORE, MB::GAMES, 8000, 2, 1, true, MS::NORMAL, "GET 8000 POINTS IN 2 GAMES"},
        {MT::SCORE, MB::GAMES, 8000, 2, 1, false, MS::COMPLETE, "GET 8000 POINTS IN 2 GAMES"},
        {MT::SCORE, MB::ONCE, 8000, 0, 0, false, MS::NORMAL, ""},
        {MT::NONE, MB::PROGRESSIVE, 8000, 0, 0, false, MS::NORMAL, ""},
    };
    Make();
    Mission& m = M();
    for (const Case& c : cases) {
        m.type = c.type;
        m.behaviour = c.behaviour;
        m.values.complete = c.complete;
        m.values.games = c.games;
        m.values.plays = c.plays;
        m.reset = c.reset;
        m.state = c.state;
        EXPECT_EQ(m.GetDescription(), c.text);
    }
}

TEST_F(MissionsFixture, SkippingMovesOnWithoutCountingAsCompleted) {
    StoreCurrent(4, MT::SCORE, MB::PROGRESSIVE, 50000);
    // The target of 50000 points is out of reach, so each loss just adds an attempt. Four are not
    // enough for a skip and the fifth is.
    for (int i = 0; i < 4; ++i) Play(0, 10);
    Wait(0.2f);
    EXPECT_FALSE(missions->CanSkip());
    Play(0, 10);
    EXPECT_TRUE(missions->CanSkip());
    // Five attempts still stand, but CanSkip says yes only on the finish screen.
    Enter(State::MENU);
    EXPECT_FALSE(missions->CanSkip());

    // Skipping still works here while CanSkip is false, so the check is up to the caller.
    missions->SkipMission();
    EXPECT_EQ(missions->GetCurrentMissionIndex(), 5);
    // Four missions are passed and one of them was skipped, which leaves three completed.
    EXPECT_EQ(missions->GetCompleteMissions(), 3);
    EXPECT_EQ(Storage::GetInt(ControllerMissions::kIndexKey), 4);
    EXPECT_EQ(Storage::GetInt(ControllerMissions::kSkippedKey), 1);
    Wait(0.2f);

    // The next launch starts where this one left off.
    Make();
    EXPECT_EQ(missions->GetCurrentMissionIndex(), 5);
    EXPECT_EQ(missions->skipped, 1);
    EXPECT_EQ(missions->GetCompleteMissions(), 3);
}

namespace {

// The engine's analytics hear every event (the mobile one waits for the remote settings).
struct RecordingSink final : EngineAnalyticsSink {
    // Borrowed, not owned: the vector must live until Tracker::ResetSinks lets this sink go.
    std::vector<std::pair<std::string, AnalyticsParams>>* events;
    explicit RecordingSink(std::vector<std::pair<std::string, AnalyticsParams>>* e) : events(e) {}
    void CustomEvent(const std::string& n, const AnalyticsParams& p) override { events->emplace_back(n, p); }
};

// SetSinks takes both sinks, so the mobile side gets one that drops what it hears.
struct NullMobileSink final : MobileAnalyticsSink {
    void SetUserProperty(const std::string&, const std::string&) override {}
    void LogEvent(const std::string&, const AnalyticsParams&) override {}
};

}  // namespace

TEST_F(MissionsFixture, CompletedMissionPaysItsRewardExactlyOnce) {
    // Paid by the reward popup before the finish screen, or by the finish screen itself when no
    // popup came (or the game was killed before it paid).
    for (bool popupPaid : {false, true}) {
        SCOPED_TRACE(popupPaid);
        // The second round must not find the first round's mission already paid and passed.
        engine::Prefs::DeleteAll();
        std::vector<std::pair<std::string, AnalyticsParams>> events;
        Tracker::SetSinks(std::make_unique<NullMobileSink>(), std::make_unique<RecordingSink>(&events));
        StoreCurrent(2, MT::CURRENCY, MB::PROGRESSIVE, 10);  // reward 40
        // Built after StoreCurrent, because Make creates the scene it goes into.
        Counter* counter = Counter::Build(*scene, nullptr);
        controller.counter = counter;

        Enter(State::GAME);
        missions->OnGame();
        for (int i = 0; i < 10; ++i) missions->OnCurrency(1);
        Enter(State::LOSE);
        if (popupPaid) {  // the revive's close shows the popup, which pays before the finish
            missions->PayReward();
            EXPECT_EQ(Storage::GetInt(ControllerMissions::kIndexKey), 2) << "passed in the payment's save";
            // A second call finds the reward already paid, so it must add neither gems nor an
            // event.
            missions->PayReward();
        }
        Enter(State::FINISH);
        missions->OnFinish();
        Wait(0.2f);
        Enter(State::STORE);  // coming back from the store replaces nothing and pays nothing
        Enter(State::FINISH);
        missions->OnFinish();

        EXPECT_EQ(missions->GetCurrentMissionIndex(), 3);
        // The 10 pickups were reported to the missions alone, so the counter holds just the
        // reward: 40, not 50 and not 80.
        EXPECT_EQ(counter->values.currency, 40);
        EXPECT_EQ(Storage::GetInt("values.currency"), 40);
        int32_t incomes = 0;
        for (const auto& [name, params] : events) {
            if (name != "currency_income") continue;
            ++incomes;
            EXPECT_EQ(params, (AnalyticsParams{{"item_source", "mission"}, {"item_value", "40"}}));
        }
        EXPECT_EQ(incomes, 1);
        // The counter was built in this round's scene, which the next StoreCurrent replaces, so
        // the controller must not keep pointing at it.
        controller.counter = nullptr;
        // The recording sink points at this round's vector and has to go before the vector does.
        Tracker::ResetSinks();
    }
}
