/*
 * Exercises the saved key and value store on real SQLite files: ordinary use, changes pending
 * between saves, failed saves, damaged or foreign files, and a process killed while saving.
 * Changes go to memory first, Save writes them as one unit, and Close drops what was not saved, so
 * tests usually save, close and reopen to see what reached the disk. Helpers use SQLite directly
 * to prepare files and to inspect the copies set aside. The store is global, and the fixture
 * closes it after each test.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "TempDir.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

using engine::Prefs;
namespace fs = std::filesystem;

namespace {

// The write-ahead and shared-memory companions are left out, so one damaged store counts as one
// copy even if its companions were moved with it.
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
    // Declared before the path, which is built from it; members are initialised in this order.
    TempDir dir;
    std::string path = dir / "prefs.db";
    void SetUp() override { engine::Log::SetQuiet(true); }
    // Closing here also covers a test that stopped at a failed ASSERT with the store still open.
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
    Prefs::SetInt("values.currency", 101);
    Prefs::SetInt("values.currency", 100);
    Prefs::SetInt("crypto.k1", 5);       // a key changes kind
    // The three are the deleted key, the currency written twice and the key that went from text to
    // number.
    EXPECT_EQ(Prefs::DirtyCount(), 3u);  // a key written twice is one change
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(Prefs::DirtyCount(), 0u);
    // Overwrites a value that was saved earlier, so the reopen must bring back 42 and not just
    // lose a new key.
    Prefs::SetInt("values.score.best", 999);  // never saved
    Prefs::SetInt("unsaved", 3);
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::GetInt("values.score.best"), 42);
    EXPECT_EQ(Prefs::GetInt("values.currency"), 100);
    EXPECT_EQ(Prefs::GetInt("crypto.k1"), 5);
    // A key has one kind at a time: after the number was stored the old text is gone and the
    // fallback is returned.
    EXPECT_EQ(Prefs::GetString("crypto.k1", "none"), "none");
    EXPECT_FALSE(Prefs::HasKey("gone"));
    EXPECT_FALSE(Prefs::HasKey("unsaved"));
    EXPECT_EQ(Prefs::GetInt("unsaved", -1), -1);
}

TEST_F(PrefsTest, ChangesToOneKeyBeforeASaveEndAsTheLastOneLeftIt) {
    ASSERT_TRUE(Prefs::Open(path));
    Prefs::SetInt("kept", 1);
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("new", 1);
    // The removal still counts as a pending change, which makes this key one of the three counted
    // below.
    Prefs::DeleteKey("new");  // never saved: nothing to write but its removal
    Prefs::DeleteKey("kept");
    Prefs::SetInt("kept", 2);  // deleted, then set again
    Prefs::SetString("kind", "text");
    Prefs::SetInt("kind", 3);
    Prefs::SetString("kind", "again");
    // Seven writes and deletions since the save touch three keys, and the last operation on each
    // decides what is stored.
    EXPECT_EQ(Prefs::DirtyCount(), 3u);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_FALSE(Prefs::HasKey("new"));
    EXPECT_EQ(Prefs::GetInt("kept"), 2);
    EXPECT_EQ(Prefs::GetString("kind", "none"), "again");
    EXPECT_EQ(Prefs::GetInt("kind", -1), -1);
}

// Far more keys than the room kept for new ones, long enough to live outside the key's own text,
// changed, deleted and switched between kinds: each reads back as written, before and after a
// reload, and the store can be closed and refilled.
TEST_F(PrefsTest, ManyNewLongKeysReadBackAcrossAReload) {
    constexpr int kKeys = 12000;
    auto key = [](int i) { return "missions." + std::to_string(i) + ".progressTowardsTheGoal"; };
    // Text lengths vary with i % 97, and the number at the end keeps texts of equal filler apart.
    auto text = [](int i) { return "value " + std::string(size_t(i % 97), 'x') + std::to_string(i); };
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Prefs::Open(path));
        // Numbers depend on the round, so a value left over from the first round would be noticed
        // in the second.
        for (int i = 0; i < kKeys; ++i) {
            if (i % 3 == 0)
                Prefs::SetString(key(i), text(i));
            else
                Prefs::SetInt(key(i), i * 7 - round);
        }
        // Starting at 1 in steps of 6 gives keys where i % 3 is 1, which were written as numbers
        // just before. Key 7, for example, was 49 in the first round and now holds text.
        for (int i = 1; i < kKeys; i += 6) Prefs::SetString(key(i), text(i));  // int becomes text
        // Deletion comes last and wins over both kinds: key 15 was text and key 25 had been
        // switched to text, and both must be gone.
        for (int i = 0; i < kKeys; i += 5) Prefs::DeleteKey(key(i));
        ASSERT_TRUE(Prefs::Save());
        auto check = [&] {
            for (int i = 0; i < kKeys; ++i) {
                SCOPED_TRACE(key(i));
                // Tested in the reverse order of the writes above, because a key in several groups
                // has the state the last write gave it.
                if (i % 5 == 0) {
                    ASSERT_FALSE(Prefs::HasKey(key(i)));
                } else if (i % 3 == 0 || i % 6 == 1) {
                    ASSERT_EQ(Prefs::GetString(key(i)), text(i));
                } else {
                    ASSERT_EQ(Prefs::GetInt(key(i), -1), i * 7 - round);
                }
            }
            // A fifth of the keys is deleted, so 12000 - 2400 = 9600 remain across the two kinds.
            // A key listed under both kinds would make the sum too large.
            EXPECT_EQ(Prefs::All().size() + Prefs::AllTexts().size(), size_t(kKeys - kKeys / 5));
        };
        check();
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(path));
        check();
        // The first round empties the store and saves that, so the second fills a file that has
        // been used and cleared.
        if (round == 0) {
            Prefs::DeleteAll();
            ASSERT_TRUE(Prefs::Save());
        }
        Prefs::Close();
    }
}

TEST_F(PrefsTest, DeleteAllTakesEffectOnlyWithTheNextSave) {
    ASSERT_TRUE(Prefs::Open(path));
    Prefs::SetInt("a", 1);
    Prefs::SetString("s", "x");
    ASSERT_TRUE(Prefs::Save());
    // Memory is cleared at once, as the next check shows, while the file keeps its rows until a
    // save.
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("a"));
    Prefs::Close();  // the clear was never saved

    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    // The order of clear and later write has to survive until the save: if the clear were applied
    // last, the new key would be lost with the old ones.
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
    // IMMEDIATE takes the write lock at once instead of at the first write, so the save below
    // really meets a locked database.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    engine::Log::ClearRecent();
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(engine::Log::Contains("PREFS: [" + path + "] save failed"));
    // The change must still be pending after the failure, otherwise the second save would succeed
    // without writing it.
    EXPECT_EQ(Prefs::DirtyCount(), 1u);
    // Releases the lock, and the same save then goes through without the value being set again.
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
    // The second round ruins the store that the first one had just created, so its copy needs a
    // name that is still free. The count of round + 1 shows that the earlier copy survived.
    for (int round = 0; round < 2; ++round) {
        {
            std::ofstream f(path, std::ios::binary | std::ios::trunc);
            f << "this is not a database, just text that is long enough to fill a header page............";
        }
        engine::Log::ClearRecent();
        // What matters is the state afterwards: the store is open, empty and able to save,
        // although the file was unusable.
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
    // Enough rows to spread over many pages, so that the bytes overwritten below belong to the
    // database.
    for (int i = 0; i < 2000; ++i) Prefs::SetInt("key." + std::to_string(i), i);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    {
        sqlite3* db = nullptr;  // fold the WAL into the main file, so the damage below is not masked
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        // Overwrites bytes 8192 to 20479 and leaves the start alone, so the file still begins with
        // a valid SQLite header and the damage has to be found further in.
        f.seekp(4096 * 2);
        std::string junk(4096 * 3, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    Prefs::Open(path);
    // Two copies from the rounds above and one from this open.
    EXPECT_EQ(DamagedCopies(dir).size(), 3u);
    EXPECT_FALSE(Prefs::HasKey("key.5"));
}

// Kills a process that saves in a loop at random moments: every reopen must find one whole save.
TEST_F(PrefsTest, KilledDuringSavesTheFileAlwaysHoldsOneWholeSave) {
    constexpr int kKeys = 200;
    // A fixed seed gives the same series of delays on each run, though where a kill lands still
    // depends on the machine.
    std::mt19937 rng(7);
    int lastSeen = 0;
    for (int round = 0; round < 100; ++round) {
        // The store is closed in the parent at this point, which matters because an SQLite
        // connection must not be carried across a fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Prefs::Open(path);
            // Continues from the stored value, so the counter grows across rounds and a lost save
            // shows up as a step back.
            int counter = Prefs::GetInt("key.0");
            std::string keys[kKeys];
            for (int i = 0; i < kKeys; ++i) keys[i] = "key." + std::to_string(i);
            for (;;) {
                ++counter;
                // One save gives all 200 keys the same number, so a half-written save would leave
                // two different numbers in the file.
                for (auto& k : keys) Prefs::SetInt(k, counter);
                Prefs::Save();
            }
        }
        // From half a millisecond to 40 ms, so a kill can land during opening, in the middle of a
        // save or between two saves.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(500, 40000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, and its file locks with it, before the parent
        // opens the store.
        waitpid(child, &status, 0);

        ASSERT_TRUE(Prefs::Open(path)) << "round " << round;
        ASSERT_TRUE(DamagedCopies(dir).empty()) << "round " << round;
        int value = Prefs::GetInt("key.0");
        // A child killed before its first save finished leaves no key at all. In that case the
        // store has to be completely empty.
        if (Prefs::HasKey("key.0")) {
            for (int i = 0; i < kKeys; ++i)
                ASSERT_EQ(Prefs::GetInt("key." + std::to_string(i), -1), value)
                    << "round " << round << " key " << i;
        } else {
            ASSERT_TRUE(Prefs::All().empty());
        }
        // Also catches a store that comes back empty after earlier saves, since the value would
        // then read as 0.
        ASSERT_GE(value, lastSeen);
        lastSeen = value;
        Prefs::Close();
    }
    EXPECT_GT(lastSeen, 50);  // the saves really ran
}

namespace {
// Runs SQL on a store file as another tool would.
void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with the
    // failure recorded.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Unlike the filter for damaged copies, this also returns companions, which the tests below need
// when only a companion was set aside.
std::vector<std::string> FilesWith(const TempDir& dir, const std::string& tag) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().find(tag) != std::string::npos) out.push_back(e.path().string());
    return out;
}

// The stored value of key in a store file, as text.
std::string Stored(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::string out = "<none>";
    // Opened read-only so that looking at a copy neither creates a missing file nor changes its
    // rows.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
        // The text is copied by SQLite at the bind. The length of -1 means it runs up to its
        // terminating null.
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // The statement is null when the table cannot be queried, and the placeholder text is then
        // returned. Numbers come back converted to text, so one comparison serves all kinds.
        if (s && sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // Finalised before the close, which SQLite refuses while a statement is still open.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}
}  // namespace

// Values of another kind than the game reads are read as what they mean, and before one that a
// 32-bit read cannot carry is written over, the store as it was is copied aside.
TEST_F(PrefsTest, ValuesOfAnotherKindAreReadOrKeptNeverZeroedBlindly) {
    // A copy is expected exactly where the number read does not carry the stored value: 12.0 reads
    // as 12 and loses nothing, while 12.5 is rounded to 13. Values beyond 32 bits stop at the
    // nearest limit, and text that is not accepted as a number reads as 0.
    struct Case {
        const char* stored;  // SQL literal
        int32_t reads;
        bool copied;
    } cases[] = {
        {"'77'", 77, false},
        {"' 77'", 0, true},
        {"'abc'", 0, true},
        {"12.0", 12, false},
        {"12.5", 13, true},
        {"5000000000", INT32_MAX, true},
        {"-5000000000", INT32_MIN, true},
        {"'99999999999'", INT32_MAX, true},
        {"2147483647", INT32_MAX, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir d;
        const std::string db = d / "prefs.db";
        // The value column is declared without a type, so SQLite keeps each literal in the kind it
        // was written in.
        Sql(db, std::string("CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs "
                            "VALUES('values.currency', ") +
                    c.stored + ");");
        ASSERT_TRUE(Prefs::Open(db));
        EXPECT_TRUE(Prefs::HasKey("values.currency"));
        EXPECT_EQ(Prefs::GetInt("values.currency", 0), c.reads);
        // Writes a different number in each case, stepping down at the upper limit because adding
        // 1 there would overflow.
        Prefs::SetInt("values.currency", c.reads + (c.reads < INT32_MAX ? 1 : -1));
        ASSERT_TRUE(Prefs::Save());
        Prefs::Close();
        const auto copies = FilesWith(d, ".unreadable-");
        ASSERT_EQ(copies.size(), c.copied ? 1u : 0u);
        if (c.copied) {
            std::string original = c.stored;
            // The quotes belong to the SQL literal and not to the stored text, so 'abc' is
            // compared as abc.
            if (original[0] == '\'') original = original.substr(1, original.size() - 2);
            EXPECT_EQ(Stored(copies[0], "values.currency"), original);
        }
    }
}

// A file that is not laid out as our store, or companions that are not plain files, are set aside
// with a line; the store then opens and saves on disk, not in memory.
TEST_F(PrefsTest, ForeignLayoutsAndOddCompanionsAreSetAsideNotRunInMemory) {
    // Each case builds its own starting state at the path it is given, before the store has
    // touched it.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* logged;
        bool keepsValue;  // the saved value of the file is still read
    };
    const std::vector<Case> cases = {
        {"other columns", [](const std::string& db) { Sql(db, "CREATE TABLE prefs(k TEXT, v INTEGER);"); },
         "is damaged, set aside as", false},
        {"no primary key", [](const std::string& db) { Sql(db, "CREATE TABLE prefs(key TEXT, value);"); },
         "is damaged, set aside as", false},
        {"a view",
         [](const std::string& db) { Sql(db, "CREATE VIEW prefs AS SELECT 1 AS key, 2 AS value;"); },
         "is damaged, set aside as", false},
        {"a folder", [](const std::string& db) { fs::create_directories(db + "/inside"); },
         "is damaged, set aside as", false},
        {"a FIFO", [](const std::string& db) { ::mkfifo(db.c_str(), 0600); }, "is damaged, set aside as",
         false},
        {"-wal a folder",
         [](const std::string& db) {
             // The main file is a proper store with k = 5, so setting the companion aside must not
             // cost that value.
             Sql(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('k', 5);");
             fs::create_directories(db + "-wal/x");
         },
         "-wal] is not a regular file, set aside as", true},
        {"-wal a link",
         [](const std::string& db) {
             Sql(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('k', 5);");
             // The link points at a file with known content, which shows later whether the store
             // wrote through the link.
             std::ofstream(db + ".victim") << "keep me";
             fs::create_symlink(db + ".victim", db + "-wal");
         },
         "-wal] is not a regular file, set aside as", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string db = d / "prefs.db";
        c.make(db);
        engine::Log::ClearRecent();
        ASSERT_TRUE(Prefs::Open(db));
        EXPECT_TRUE(engine::Log::Contains(c.logged));
        // Reading 5 proves that the original file is still in use, and -1 that a fresh one took
        // its place.
        EXPECT_EQ(Prefs::GetInt("k", -1), c.keepsValue ? 5 : -1);
        Prefs::SetInt("after", 1);
        ASSERT_TRUE(Prefs::Save());
        Prefs::Close();
        // Reopening reads from the disk, so a store that had quietly fallen back to memory would
        // fail here.
        ASSERT_TRUE(Prefs::Open(db));
        EXPECT_EQ(Prefs::GetInt("after", 0), 1);
        Prefs::Close();
        EXPECT_FALSE(FilesWith(d, ".damaged-").empty());
        // Exists in the link case alone: the link may be moved, but the file it points to must be
        // unchanged.
        if (fs::exists(db + ".victim")) {
            std::ifstream in(db + ".victim");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
        }
    }
}

TEST_F(PrefsTest, AStoreThatCouldNotOpenSaysItsSavesFail) {
    // Creates the outer folder but not the one below it, so the database file cannot be created.
    fs::create_directories(dir / "locked");
    const std::string db = dir / "locked/sub/prefs.db";  // its folder does not exist
    EXPECT_FALSE(Prefs::Open(db));
    Prefs::SetInt("values.level", 3);
    EXPECT_FALSE(Prefs::Save());
    // Asked twice so that a failure does not turn into a reported success on the second try; the
    // change stays pending throughout.
    EXPECT_FALSE(Prefs::Save());
    EXPECT_EQ(Prefs::DirtyCount(), 1u);
    EXPECT_TRUE(engine::Log::Contains("progress of this session is not being saved"));
}
