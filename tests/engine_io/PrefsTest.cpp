#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "TempDir.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

using engine::Prefs;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> DamagedCopies(const TempDir& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().find(".damaged-") != std::string::npos &&
            e.path().filename().string().find("-wal") == std::string::npos &&
            e.path().filename().string().find("-shm") == std::string::npos)
            out.push_back(e.path().string());
    return out;
}

struct PrefsTest : ::testing::Test {
    TempDir dir;
    std::string path = dir / "prefs.db";
    void SetUp() override { engine::Log::SetQuiet(true); }
    void TearDown() override {
        Prefs::Close();
        engine::Log::SetQuiet(false);
    }
};

}  // namespace

TEST_F(PrefsTest, SavedValuesSurviveReopenAndUnsavedOnesDoNot) {
    ASSERT_TRUE(Prefs::Open(path));
    Prefs::SetInt("values.score.best", 42);
    Prefs::SetInt("values.currency", -7);
    Prefs::SetString("crypto.k1", "cipher text");
    Prefs::SetInt("gone", 1);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(Prefs::DirtyCount(), 0u);

    Prefs::DeleteKey("gone");
    Prefs::SetInt("values.currency", 100);
    Prefs::SetInt("crypto.k1", 5);  // a key changes kind
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("values.score.best", 999);  // never saved
    Prefs::SetInt("unsaved", 3);
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::GetInt("values.score.best"), 42);
    EXPECT_EQ(Prefs::GetInt("values.currency"), 100);
    EXPECT_EQ(Prefs::GetInt("crypto.k1"), 5);
    EXPECT_EQ(Prefs::GetString("crypto.k1", "none"), "none");
    EXPECT_FALSE(Prefs::HasKey("gone"));
    EXPECT_FALSE(Prefs::HasKey("unsaved"));
    EXPECT_EQ(Prefs::GetInt("unsaved", -1), -1);
}

TEST_F(PrefsTest, DeleteAllTakesEffectOnlyWithTheNextSave) {
    ASSERT_TRUE(Prefs::Open(path));
    Prefs::SetInt("a", 1);
    Prefs::SetString("s", "x");
    ASSERT_TRUE(Prefs::Save());
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("a"));
    Prefs::Close();  // the clear was never saved

    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    Prefs::DeleteAll();
    Prefs::SetInt("b", 2);  // written after the clear, so it stays
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("s"));
    EXPECT_EQ(Prefs::GetInt("b"), 2);
}

TEST_F(PrefsTest, FailedSaveReportsFalseAndKeepsTheChangesForTheNextSave) {
    ASSERT_TRUE(Prefs::Open(path));
    Prefs::SetInt("values.currency", 10);
    sqlite3* other = nullptr;  // another writer holds the lock past the busy timeout
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    engine::Log::ClearRecent();
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(engine::Log::Contains("PREFS: [" + path + "] save failed"));
    EXPECT_EQ(Prefs::DirtyCount(), 1u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(Prefs::Save());
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::GetInt("values.currency"), 10);
}

TEST_F(PrefsTest, EmptyPathKeepsEverythingInMemory) {
    ASSERT_TRUE(Prefs::Open(""));
    Prefs::SetInt("k", 3);
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(Prefs::GetInt("k"), 3);
    EXPECT_EQ(Prefs::All().at("k"), 3);
}

TEST_F(PrefsTest, DamagedFileIsSetAsideWithoutOverwritingAnEarlierCopy) {
    for (int round = 0; round < 2; ++round) {
        {
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << "this is not a database, just text that is long enough to fill a header page............";
        }
        engine::Log::ClearRecent();
        Prefs::Open(path);
        EXPECT_TRUE(Prefs::IsOpen());
        EXPECT_FALSE(Prefs::HasKey("anything"));
        Prefs::SetInt("fresh", round);
        EXPECT_TRUE(Prefs::Save());
        auto copies = DamagedCopies(dir);
        ASSERT_EQ(copies.size(), static_cast<size_t>(round + 1));
        EXPECT_TRUE(engine::Log::Contains("PREFS: [" + path + "] is damaged, set aside as "));
        EXPECT_TRUE(engine::Log::Contains("; starting fresh"));
        Prefs::Close();
    }
    // A database whose pages are overwritten in the middle counts as damaged too.
    ASSERT_TRUE(Prefs::Open(path));
    for (int i = 0; i < 2000; ++i) Prefs::SetInt("key." + std::to_string(i), i);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    {
        sqlite3* db = nullptr;  // fold the WAL into the main file, so the damage below is not masked
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4096 * 2);
        std::string junk(4096 * 3, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    Prefs::Open(path);
    EXPECT_EQ(DamagedCopies(dir).size(), 3u);
    EXPECT_FALSE(Prefs::HasKey("key.5"));
}

// Kills a process that saves in a loop at random moments: every reopen must find one whole save.
TEST_F(PrefsTest, KilledDuringSavesTheFileAlwaysHoldsOneWholeSave) {
    constexpr int kKeys = 200;
    std::mt19937 rng(7);
    int lastSeen = 0;
    for (int round = 0; round < 100; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Prefs::Open(path);
            int counter = Prefs::GetInt("key.0");
            std::string keys[kKeys];
            for (int i = 0; i < kKeys; ++i) keys[i] = "key." + std::to_string(i);
            for (;;) {
                ++counter;
                for (auto& k : keys) Prefs::SetInt(k, counter);
                Prefs::Save();
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(500, 40000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        ASSERT_TRUE(Prefs::Open(path)) << "round " << round;
        ASSERT_TRUE(DamagedCopies(dir).empty()) << "round " << round;
        int value = Prefs::GetInt("key.0");
        if (Prefs::HasKey("key.0")) {
            for (int i = 0; i < kKeys; ++i)
                ASSERT_EQ(Prefs::GetInt("key." + std::to_string(i), -1), value)
                    << "round " << round << " key " << i;
        } else {
            ASSERT_TRUE(Prefs::All().empty());
        }
        ASSERT_GE(value, lastSeen);
        lastSeen = value;
        Prefs::Close();
    }
    EXPECT_GT(lastSeen, 50);  // the saves really ran
}
