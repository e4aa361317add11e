/*
 * Stores and reads per-board scores through SQLite. Report and Top both ask Db for a connection
 * and then let Ready inspect, and if need be rebuild, the table, so neither relies on an earlier
 * call having prepared it. Report inserts and trims inside one transaction, while Top only
 * selects. When either fails with an error that Damage recognises, SetAside moves the table away
 * and the next call builds a new one. The in-memory connection is the only state held here, and it
 * lives until Reset.
 */
#include "engine/Scores.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <iterator>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace engine {

namespace {

sqlite3* gMemory = nullptr;

// The preference database is asked for on each call and wins whenever it exists. The memory
// database is opened once and reused, so its scores last until Reset. The result is null when
// neither can be had.
sqlite3* Db() {
    if (sqlite3* db = Prefs::Database()) return db;
    if (!gMemory && sqlite3_open(":memory:", &gMemory) != SQLITE_OK) {
        Log::Error("SCORES: no database for the leaderboard, scores are not kept");
        // A failed sqlite3_open can still hand back a handle, which has to be closed. Setting the
        // pointer to null lets the next call try again.
        sqlite3_close(gMemory);
        gMemory = nullptr;
    }
    return gMemory;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Damage(int rc) {
    // Extended result codes carry the primary code in their low byte: 267 (a kind of
    // SQLITE_CORRUPT) & 0xff gives 11, which is SQLITE_CORRUPT itself.
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_MISMATCH;
}

// 1: the table has our columns, 0: it has other ones, -1: it cannot be read. Compared in place:
// the check runs before every report.
int ShapeOf(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('leaderboard') ORDER BY cid", -1, &s,
                           nullptr) != SQLITE_OK)
        return -1;
    static constexpr const char* kColumns[] = {"board", "value", "stamp"};
    constexpr int kCount = static_cast<int>(std::size(kColumns));
    int columns = 0;
    bool same = true;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(s, 0);
        const char* text = name ? reinterpret_cast<const char*>(name) : "";
        // The count is tested first, so a fourth column never indexes past kColumns. The loop
        // still runs to the end, because only SQLITE_DONE proves that the whole list was read.
        if (columns >= kCount || std::strcmp(text, kColumns[columns]) != 0) same = false;
        ++columns;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return -1;
    if (columns == 0) return 1;  // not there yet
    return same && columns == kCount ? 1 : 0;
}

// Renaming keeps the old rows in the database; dropping is the fallback when the rename fails.
// Call it with no transaction open, or a later rollback would undo the change.
void SetAside(sqlite3* db, const std::string& why) {
    const std::string base =
        std::string("leaderboard_damaged_") + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = base;
    // Two tables set aside in the same second would share a name, so the candidates run base,
    // base_1, base_2 and so on until one is not in sqlite_master.
    for (int n = 1; n < 100; ++n) {
        sqlite3_stmt* s = nullptr;
        bool taken = false;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = ?1", -1, &s, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            taken = sqlite3_step(s) == SQLITE_ROW;
        }
        sqlite3_finalize(s);
        if (!taken) break;
        name = base + "_" + std::to_string(n);
    }
    // The name is ours (digits and underscores), so it may stand in the statement.
    if (Exec(db, ("ALTER TABLE leaderboard RENAME TO " + name).c_str())) {
        Log::Warning("SCORES: [leaderboard] " + why + ", set aside as " + name + "; starting a fresh table");
    } else if (Exec(db, "DROP TABLE leaderboard")) {
        Log::Warning("SCORES: [leaderboard] " + why + " and could not be renamed; dropped it");
    } else {
        Log::Error("SCORES: [leaderboard] " + why + " and cannot be replaced (" + sqlite3_errmsg(db) + ")");
    }
}

// The table in our shape, or false.
bool Ready(sqlite3* db) {
    int shape = ShapeOf(db);
    if (shape != 1) {
        SetAside(db, shape == 0 ? "has another schema" : "cannot be read");
    }
    if (!Exec(db,
              "CREATE TABLE IF NOT EXISTS leaderboard(board TEXT NOT NULL, value INTEGER NOT NULL, "
              "stamp INTEGER NOT NULL)")) {
        Log::Error(std::string("SCORES: [leaderboard] cannot be made (") + sqlite3_errmsg(db) + ")");
        return false;
    }
    // CREATE TABLE IF NOT EXISTS also succeeds when an old table could not be moved away, so the
    // shape is checked once more before anyone uses it.
    return ShapeOf(db) == 1;
}

// For statements whose rows don't matter. The result is taken before the reset, which ends the
// statement's run so that it does not hold up the commit.
bool Step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

}  // namespace

bool Scores::Report(const std::string& board, int64_t value, int64_t stamp) {
    // Zero is a valid score and INT32_MAX the highest one, although the column could hold more.
    // The board name is limited in bytes, not characters.
    if (board.empty() || board.size() > 200 || value < 0 || value > INT32_MAX) {
        Log::Warning("SCORES: [" + board.substr(0, 60) + "] refused the score " + std::to_string(value));
        return false;
    }
    sqlite3* db = Db();
    if (!db || !Ready(db)) return false;
    // IMMEDIATE takes the write lock now, so a busy database shows up here and not between the
    // insert and the trim.
    if (!Exec(db, "BEGIN IMMEDIATE")) {
        Log::Error(std::string("SCORES: [leaderboard] report failed to start (") + sqlite3_errmsg(db) + ")");
        return false;
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* trim = nullptr;
    // The same score again (the finish screen shown once more) is on the board already.
    bool ok =
        sqlite3_prepare_v2(db,
                           "INSERT INTO leaderboard(board, value, stamp) SELECT ?1, ?2, ?3 WHERE NOT EXISTS "
                           "(SELECT 1 FROM leaderboard WHERE board = ?1 AND value = ?2)",
                           -1, &insert, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "DELETE FROM leaderboard WHERE board = ?1 AND rowid NOT IN (SELECT rowid FROM "
                           "leaderboard WHERE board = ?1 ORDER BY value DESC, stamp ASC LIMIT ?2)",
                           -1, &trim, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(insert, 1, board.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, value);
        sqlite3_bind_int64(insert, 3, stamp);
        sqlite3_bind_text(trim, 1, board.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(trim, 2, kKeep);
        // The trim runs after the insert and may remove the new row itself: with 100 rows whose
        // lowest is 50, a reported 40 goes in and straight out again, and Report still returns
        // true.
        ok = Step(insert) && Step(trim);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(trim);
    ok = ok && Exec(db, "COMMIT");
    if (!ok) {
        // The message and code are copied before ROLLBACK, which would overwrite them on the
        // connection.
        const std::string error = sqlite3_errmsg(db);
        const int code = sqlite3_extended_errcode(db);
        // Some errors make SQLite roll back on its own; autocommit is then on again and there is
        // nothing left to undo.
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        Log::Error("SCORES: [leaderboard] report failed (" + error + ")");
        if (Damage(code)) SetAside(db, "is damaged");
        return false;
    }
    return true;
}

std::vector<Scores::Entry> Scores::Top(const std::string& board, int limit) {
    std::vector<Entry> out;
    sqlite3* db = Db();
    if (!db || limit <= 0 || !Ready(db)) return out;
    sqlite3_stmt* s = nullptr;
    // SQLite's column types don't force what is stored, so the query itself leaves out rows whose
    // value or stamp is not an integer.
    if (sqlite3_prepare_v2(
            db,
            "SELECT value, stamp FROM leaderboard WHERE board = ?1 AND typeof(value) = 'integer' "
            "AND typeof(stamp) = 'integer' AND value >= 0 ORDER BY value DESC, stamp ASC LIMIT ?2",
            -1, &s, nullptr) != SQLITE_OK)
        return out;
    sqlite3_bind_text(s, 1, board.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, std::min(limit, kKeep));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        out.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)});
    // Finalized before the error handling, since an open read could block the rename or drop in
    // SetAside.
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(db);
        Log::Error(std::string("SCORES: [leaderboard] cannot be read (") + sqlite3_errmsg(db) + ")");
        if (Damage(code)) SetAside(db, "is damaged");
        // A read that broke off midway gives an empty list, not part of a ranking.
        out.clear();
    }
    return out;
}

void Scores::Reset() {
    if (gMemory) sqlite3_close(gMemory);
    gMemory = nullptr;
}

}  // namespace engine
