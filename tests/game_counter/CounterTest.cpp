// The counter: level progress, score and best, the plate-texture and colour progressions, the
// first-start texture, and moving the progress of older installs out of the encrypted layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/DisplayLevelProgress.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "engine/App.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "framework/Storage.h"
#include "platform/EncryptedPrefs.h"
#include "platform/RemoteConfig.h"

using State = Controller::State;

namespace {

// Skin 0 has 10 textures; skin 1 is the colour skin with three schemes.
constexpr const char* kSceneData = R"({
  "skins": [
    {"name": "Fruit", "plates": 10, "texturePath": "Platform/2002/", "effect": ["#FF0000"]},
    {"name": "Color", "plates": 10, "texturePath": "Platform/2003/", "effect": ["#FFFFFF"],
     "colorSchemes": [{"plate": "#FF0000"}, {"plate": "#00FF00"}, {"plate": "#0000FF"}]}
  ]
})";

// Holds a real Counter and Environment wired to a bare Controller, on a store opened fresh for
// each test. Tests seed keys through Storage, call Make, then compare the counter's values with
// what the store holds.
class CounterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SceneData::LoadFromText(kSceneData);
        RemoteConfig::Reset();
        engine::Random::InitState(7);
        // LegacyFixture opens its own store on a path before calling this SetUp; the check leaves
        // that one in place instead of opening another over it.
        if (!engine::Prefs::IsOpen()) engine::Prefs::Open("");
        // Must come before the first encrypted read or write. LegacyFixture writes its encrypted
        // values right after this SetUp returns, and Make later reads them back with the same
        // settings.
        EncryptedPrefs::SetSecret("counter-test-passphrase", "counter-test-salt");
        EncryptedPrefs::SetCipher(EncryptedPrefs::Cipher::RIJNDAEL);
    }
    void TearDown() override {
        // The scene goes first, while the store is still open. The checkpoint is static and
        // outlives the fixture, so a callback left set would also act in the next test.
        scene.reset();
        engine::Prefs::Close();
        Counter::legacyMoveCheckpoint = nullptr;
    }
    // Builds the counter and environment and runs their creation hooks (the counter's reads the store).
    Counter* Make() {
        // A second Make in one test stands for a second start of the game: the previous scene is
        // destroyed by this assignment, and the pointers to its counter and environment are
        // replaced below.
        scene = std::make_unique<engine::Scene>();
        environment = Environment::Build(*scene, nullptr);
        counter = Counter::Build(*scene, nullptr);
        controller.environment = environment;
        controller.counter = counter;
        environment->controller = &controller;
        counter->controller = &controller;
        counter->displayLevelProgress->controller = &controller;
        // Runs last because the creation hooks read the store and may need the links set above.
        // Keys seeded before Make are therefore seen at once; keys written after it show up only
        // when a later call such as Reset reloads them.
        scene->AwakeAll();
        return counter;
    }

    // Declared before the scene, so it is destroyed after it: the entities keep raw pointers to
    // this object.
    Controller controller;
    std::unique_ptr<engine::Scene> scene;
    // Both pointers lead into the scene and are valid only until it is reset or Make runs again.
    Environment* environment = nullptr;
    Counter* counter = nullptr;
};

}  // namespace

TEST_F(CounterFixture, FreshInstallStartsOnTextureSixUnlocked) {
    Make()->Reset();
    EXPECT_EQ(counter->values.level, 0);
    EXPECT_EQ(counter->values.plateIndex, 6);
    EXPECT_EQ(counter->values.plateUnlockIndex, 6);
    EXPECT_FALSE(Storage::HasKey("tutorial"));
    // This key marks the first-start choice as made. Once it exists, Reset takes values.plateIndex
    // from the store as it is, which is why the 7 written below survives.
    EXPECT_EQ(Storage::GetInt("skin_plate_index_begin"), 6);
    // An unlocked texture is recorded under a key of its own, with its index as the value. The
    // random-texture test unlocks 2 and 4 by writing such keys directly.
    EXPECT_EQ(Storage::GetInt("skin0.plate.6"), 6);
    EXPECT_EQ(Storage::GetInt("skin0.plate.unlock"), 6);
    EXPECT_EQ(counter->GetUnlockPlateList(0), std::vector<int32_t>{6});

    // The choice is made once: a later reset keeps the texture the player moved on to.
    Storage::SetInt("values.plateIndex", 7);
    counter->Reset();
    EXPECT_EQ(counter->values.plateIndex, 7);
    EXPECT_EQ(Storage::GetInt("skin_plate_index_begin"), 6);
}

// With level 9 and texture 2 already stored, Reset records 2 as the begin texture and does not
// unlock 6, so existing progress is not moved to the fresh-install texture.
TEST_F(CounterFixture, FirstStartPastTheBeginTextureKeepsTheStoredOne) {
    Storage::SetInt("values.level", 9);
    Storage::SetInt("values.plateIndex", 2);
    Make()->Reset();
    EXPECT_EQ(counter->values.plateIndex, 2);
    EXPECT_EQ(Storage::GetInt("skin_plate_index_begin"), 2);
    EXPECT_FALSE(Storage::HasKey("skin0.plate.6"));
}

TEST_F(CounterFixture, LevelProgressIsCappedAtTheLevelsPlates) {
    Make()->ResetLevelProgress(40);
    struct Case {
        int landings;
        float progress;
        bool complete;
    };
    // Carries over between the cases, since the landings are cumulative on one level: 20 calls,
    // then 19 more, then 1, then 5. The last five show that progress stays at 40 and the call
    // still returns true.
    int done = 0;
    for (const Case& k :
         {Case{20, 0.5f, false}, Case{39, 39 / 40.0f, false}, Case{40, 1, true}, Case{45, 1, true}}) {
        bool result = false;
        for (; done < k.landings; ++done) result = counter->OnProgress(1);
        EXPECT_EQ(result, k.complete) << k.landings;
        EXPECT_FLOAT_EQ(counter->GetLevelProgress(), k.progress) << k.landings;
        EXPECT_LE(counter->values.levelProgress.progress, 40);
        EXPECT_EQ(counter->values.levelProgress.complete, k.complete);
    }
    // A level without plates would make the fraction a division by zero; the expected answer is 0.
    counter->ResetLevelProgress(0);
    EXPECT_EQ(counter->GetLevelProgress(), 0.0f);
}

TEST_F(CounterFixture, ScoreCountsOnlyInGame) {
    Make();
    // In these states OnScore(5) must leave the score at 0, so the total of 7 below comes from the
    // two GAME calls alone.
    for (State s : {State::MENU, State::FINISH, State::PREPARE, State::REVIVE}) {
        controller.state = s;
        counter->OnScore(5);
        EXPECT_EQ(counter->values.score.current, 0) << Controller::StateName(s);
    }
    controller.state = State::GAME;
    counter->OnScore(5);
    counter->OnScore(2);
    EXPECT_EQ(counter->values.score.current, 7);
    EXPECT_EQ(counter->values.score.best, 7);
    EXPECT_TRUE(counter->values.score.update);  // a first-ever score flags a best
}

TEST_F(CounterFixture, BestIsFlaggedOnlyWhenBeatenInThisRun) {
    Storage::SetInt("values.score.best", 10);
    Make()->Reset();
    controller.state = State::GAME;
    // Reaching the stored best is a tie and does not count as beating it: 10 against 10 leaves the
    // flag off, and the next point, 11 against 10, raises it.
    counter->OnScore(10);
    EXPECT_FALSE(counter->values.score.update);
    EXPECT_EQ(counter->values.score.best, 10);
    counter->OnScore(1);
    EXPECT_TRUE(counter->values.score.update);
    EXPECT_EQ(counter->values.score.best, 11);

    // After a level-up the score runs on across the reset, and so does the beaten best (its banner
    // is once per run); otherwise both start again.
    counter->nextLevel = true;
    counter->Reset();
    EXPECT_EQ(counter->values.score.current, 11);
    EXPECT_TRUE(counter->values.score.update);
    counter->nextLevel = false;
    counter->Reset();
    EXPECT_EQ(counter->values.score.current, 0);
    EXPECT_FALSE(counter->values.score.update);
}

TEST_F(CounterFixture, EveryThirdCompletedLevelUnlocksTheNextTexture) {
    Make()->Reset();  // texture 6 unlocked and in use
    // Selects skin 0, so the unlocks land in the skin0 keys checked below and the index wraps at
    // that skin's 10 textures.
    environment->index.plate = Environment::kFirstSkinItem;
    // The returned counter runs 1, 2, 0, and the texture advances on the call that returns 0.
    // Twelve levels give four advances from 6: to 7, 8, 9, and then 10 mod 10 = 0.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        // (returned stage counter, texture in use)
        {1, 6}, {2, 6}, {0, 7}, {1, 7}, {2, 7}, {0, 8}, {1, 8}, {2, 8}, {0, 9}, {1, 9}, {2, 9}, {0, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(counter->OnStageCounter(), expected[i].first) << "level " << i + 1;
        EXPECT_EQ(counter->values.plateIndex, expected[i].second) << "level " << i + 1;
    }
    // The list comes back in index order, not in order of unlocking: 0 was unlocked last but
    // stands first.
    EXPECT_EQ(counter->GetUnlockPlateList(0), (std::vector<int32_t>{0, 6, 7, 8, 9}));
    EXPECT_EQ(Storage::GetInt("values.plateIndex"), 0);  // wrapped modulo the skin's 10 textures
    EXPECT_EQ(Storage::GetInt("skin0.plate.unlock"), 0);
    EXPECT_TRUE(counter->IsPlateUnlock(16));  // 16 mod 10
    EXPECT_FALSE(counter->IsPlateUnlock(5));
}

// The counter starts at 0 and wraps at the three schemes of the colour skin, so four levels give
// 1, 2, 0, 1. Each step is also written to the store.
TEST_F(CounterFixture, ColourSkinStepsItsSchemeEachLevel) {
    Make();
    environment->index.plate = Environment::kColorSkinItem;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        counter->OnColorCounter();
        seen.push_back(counter->values.colorCounter);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0, 1}));
    EXPECT_EQ(Storage::GetInt("color.counter"), 1);
}

TEST_F(CounterFixture, RandomUnlockedTextureAvoidsTheCurrentOne) {
    Make()->Reset();
    EXPECT_EQ(counter->GetRandomPlateUnlock(), 6);  // only the current one is unlocked
    Storage::SetInt("skin0.plate.2", 2);
    Storage::SetInt("skin0.plate.4", 4);
    // Drawing does not change the texture in use, so 6 stays excluded throughout. If it were still
    // drawn one time in three, twenty draws would miss it with a chance of only about 0.03%, so a
    // failure to exclude it would show.
    for (int i = 0; i < 20; ++i) {
        const int32_t r = counter->GetRandomPlateUnlock();
        EXPECT_TRUE(r == 2 || r == 4) << r;
    }
}

TEST_F(CounterFixture, MenuCountsAGameAndSavesUnlessComingFromAGame) {
    Make();
    controller.p = State::NONE;
    Storage::SetInt("values.currency", 12);
    // The currency of 12 was stored after Make, so it reaches beginCurrency only because OnMenu
    // reloads the values first. The game is then counted in memory after the save, which leaves
    // the stored count at 0.
    counter->OnMenu();
    EXPECT_EQ(counter->values.games, 1);
    EXPECT_EQ(counter->values.beginCurrency, 12);
    EXPECT_EQ(Storage::GetInt("values.games"), 0);  // saved before the count

    controller.p = State::GAME;
    counter->OnMenu();  // Reset reloads the stored games
    // 1 again and not 2: the reload brings back the stored 0 before this visit is counted.
    EXPECT_EQ(counter->values.games, 1);
    EXPECT_EQ(engine::Prefs::DirtyCount(), 0u);
}

// Unlike OnMenu, OnLevel writes its counts through: level and games can both be read back from
// Storage straight after the call.
TEST_F(CounterFixture, LevelUpStoresAndCountsAGame) {
    Make()->Reset();
    counter->OnLevel();
    EXPECT_TRUE(counter->nextLevel);
    EXPECT_EQ(Storage::GetInt("values.level"), 1);
    EXPECT_EQ(Storage::GetInt("values.games"), 1);
    EXPECT_EQ(Storage::GetInt("tr.lvl"), 1);
}

TEST(DisplayLevelProgress, FontShrinksWithTheLevelsDigits) {
    // Each size is checked at both ends of its range, since the steps fall at 100, 1000 and 10000.
    // Every digit beyond the second takes 10 off the size.
    const std::vector<std::pair<int, int>> table = {{0, 60},    {99, 60},   {100, 50},  {999, 50},
                                                    {1000, 40}, {9999, 40}, {10000, 30}};
    for (auto [level, size] : table) EXPECT_EQ(DisplayLevelProgress::FontSizeFor(level), size) << level;
}

// ---- legacy values --------------------------------------------------------------------------

class LegacyFixture : public CounterFixture {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's directory,
        // and the removal clears what an earlier run with the same id may have left.
        dir = std::filesystem::temp_directory_path() / ("tappori-legacy-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "prefs.db").string();
        engine::Prefs::Open(path);
        // Has to sit between opening the file and writing the values: the base keeps the store
        // just opened and sets up the encryption that the writes below depend on.
        CounterFixture::SetUp();
        // An older install: progress in the encrypted layer, other values in plain keys.
        EncryptedPrefs::SetInt("values.level", 12);
        EncryptedPrefs::SetInt("values.score.best", 340);
        EncryptedPrefs::SetInt("values.currency", 75);
        EncryptedPrefs::SetInt("values.games", 41);
        Storage::SetInt("store.element.1.2004.state", 1);
        Storage::SetInt("states.music", 1);
        Storage::SetInt("values.currency", 3);  // stale plain copy: the encrypted one wins
        Storage::Save();
    }
    void TearDown() override {
        // The base closes the store first, so the directory is removed only when its file is no
        // longer in use.
        CounterFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    // Reopens the same file as a new process would. The counter and environment pointers are
    // dangling afterwards until Make is called; ExpectMoved reads only the stores and can run
    // without it.
    void Restart() {
        scene.reset();
        engine::Prefs::Close();
        engine::Prefs::Open(path);
    }
    void ExpectMoved() {
        EXPECT_EQ(Storage::GetInt("values.level"), 12);
        EXPECT_EQ(Storage::GetInt("values.score.best"), 340);
        EXPECT_EQ(Storage::GetInt("values.currency"), 75);
        EXPECT_EQ(Storage::GetInt("values.games"), 41);
        EXPECT_EQ(Storage::GetInt("store.element.1.2004.state"), 1);
        EXPECT_EQ(Storage::GetInt("states.music"), 1);
        for (const char* k : {"values.level", "values.score.best", "values.currency", "values.games"})
            EXPECT_FALSE(EncryptedPrefs::HasKey(k)) << k;
        // The marker exists only between the two saves of the move. Its absence, with the
        // encrypted keys gone, means that the move has finished.
        EXPECT_FALSE(Storage::HasKey(Counter::PrefKey::legacyMoved));
    }

    std::filesystem::path dir;
    std::string path;
};

TEST_F(LegacyFixture, MovesEncryptedProgressToPlainKeysOnce) {
    // Make alone performs the move, through the creation hook; no Reset is needed. The encrypted
    // currency of 75 replaces the stale plain 3.
    Make();
    EXPECT_EQ(counter->values.level, 12);
    EXPECT_EQ(counter->values.currency, 75);
    Restart();  // what is on disk, not just in memory
    ExpectMoved();

    // A later start finds nothing to move and keeps what the player has since earned.
    Storage::SetInt("values.currency", 80);
    Storage::Save();
    Make();
    EXPECT_EQ(counter->values.currency, 80);
}

TEST_F(LegacyFixture, StartKilledBetweenTheTwoSavesNeitherLosesNorDoubles) {
    // The move consults this hook between its two saves, and false makes it stop there: the plain
    // copies and the marker are stored, but the encrypted originals are not yet deleted.
    Counter::legacyMoveCheckpoint = [] { return false; };
    Make();
    Restart();  // the process died: only the first save reached the disk
    EXPECT_TRUE(Storage::HasKey(Counter::PrefKey::legacyMoved));
    EXPECT_TRUE(EncryptedPrefs::HasKey("values.level"));
    EXPECT_EQ(Storage::GetInt("values.currency"), 75);

    Counter::legacyMoveCheckpoint = nullptr;
    Make();
    // The repeated start finds both copies and the marker. It must end at 75, not 150, and then
    // delete the encrypted values.
    EXPECT_EQ(counter->values.currency, 75);
    Restart();
    ExpectMoved();
}

TEST_F(LegacyFixture, WithoutTheLevelKeyNothingIsRead) {
    // The encrypted level is what tells the move that there is something to do. Without it the
    // currency stays at the plain 3, and the encrypted 75 is neither read nor deleted.
    EncryptedPrefs::DeleteKey("values.level");
    Storage::Save();
    Make();
    EXPECT_EQ(counter->values.currency, 3);
    EXPECT_TRUE(EncryptedPrefs::HasKey("values.currency"));
}

// Plain progress that is ahead of the legacy copy is never lowered by the move.
TEST_F(LegacyFixture, NewerPlainProgressIsNotOverwrittenByTheLegacyCopy) {
    Storage::SetInt("values.level", 58);
    Storage::SetInt("values.score.best", 9000);
    Storage::SetInt("values.currency", 500);
    Storage::Save();
    // The higher value wins for each key: 58 over 12, 9000 over 340, 500 over 75. The encrypted
    // copies are removed even where they lose, so the next start has nothing left to compare.
    Make();
    Restart();
    EXPECT_EQ(Storage::GetInt("values.level"), 58);
    EXPECT_EQ(Storage::GetInt("values.score.best"), 9000);
    EXPECT_EQ(Storage::GetInt("values.currency"), 500);
    EXPECT_EQ(Storage::GetInt("values.games"), 41);  // absent in plain: the legacy value
    EXPECT_FALSE(EncryptedPrefs::HasKey("values.level"));
}

// Counters stored at the top of their range stay there instead of wrapping negative.
TEST_F(CounterFixture, CountersSaturateAtTheIntegerLimit) {
    for (const char* k : {Counter::PrefKey::currency, Counter::PrefKey::games, Counter::PrefKey::level,
                          Counter::PrefKey::stageCounter, Counter::PrefKey::colorCounter})
        Storage::SetInt(k, INT32_MAX);
    Storage::SetInt(Counter::PrefKey::plateIndex, INT32_MAX);
    Make();
    counter->OnCurrency(5);
    counter->OnLevel();
    counter->OnStageCounter();
    counter->OnColorCounter();
    EXPECT_EQ(counter->values.currency, INT32_MAX);
    EXPECT_EQ(counter->values.level, INT32_MAX);
    EXPECT_EQ(counter->values.games, INT32_MAX);
    // Only the sign is checked for these two, because they wrap within a small range and their
    // exact value depends on the skin and the stage length.
    EXPECT_GE(counter->values.stageCounter, 0);
    EXPECT_GE(counter->values.colorCounter, 0);
    // A saturated counter is still an ordinary number, so spending from it is exact.
    counter->OnCurrency(-10);
    EXPECT_EQ(counter->values.currency, INT32_MAX - 10);
    Storage::SetInt("x", INT32_MIN + 1);
    Storage::DecreaseInt("x", 5);
    EXPECT_EQ(Storage::GetInt("x"), INT32_MIN);
    // From INT32_MIN, adding INT32_MAX gives -1. Subtracting INT32_MIN then gives -1 + 2147483648
    // = 2147483647, exactly INT32_MAX. Negating the amount first would overflow, as 2147483648
    // does not fit in 32 bits.
    Storage::IncreaseInt("x", INT32_MAX);
    Storage::DecreaseInt("x", INT32_MIN);
    EXPECT_EQ(Storage::GetInt("x"), INT32_MAX);
}

TEST_F(CounterFixture, EnteringTheMenuSavesExceptStraightFromARun) {
    // The menu is where progress is flushed to disk, except after a run left through the pause
    // popup (GAME), whose result has not been counted.
    struct Case {
        State from;
        bool saved;
    };
    Make()->Reset();
    int32_t mark = 0;
    for (const Case& c : {Case{State::FINISH, true}, Case{State::NONE, true}, Case{State::GAME, false}}) {
        Storage::Save();
        // A new value each round, so the write differs from what the previous round stored. The
        // assertion after it makes sure there is something unsaved; otherwise the check on saving
        // could pass without OnMenu doing anything.
        Storage::SetInt("counter.test.unsaved", ++mark);
        ASSERT_GT(engine::Prefs::DirtyCount(), 0u);
        controller.p = c.from;
        counter->OnMenu();
        EXPECT_EQ(engine::Prefs::DirtyCount() == 0, c.saved) << Controller::StateName(c.from);
    }
}
