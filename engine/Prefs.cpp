#include "engine/Prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace {

// Where the store's entries and key texts come from: blocks taken from the heap ahead of need and
// handed out in order. Nothing is given back one by one: the pool in front of it keeps what
// entries free and hands it out again.
class Reserve final : public std::pmr::memory_resource {
public:
    Reserve() = default;
    Reserve(const Reserve&) = delete;
    Reserve& operator=(const Reserve&) = delete;
    ~Reserve() override { Release(); }
    // Only once nothing handed out is in use.
    void Release() {
        while (last_) {
            Block* prev = last_->prev;
            ::operator delete(last_);
            last_ = prev;
        }
        next_ = end_ = nullptr;
    }
    // At least `bytes` more can be handed out without going to the heap.
    void Keep(size_t bytes) {
        if (size_t(end_ - next_) < bytes) Grow(bytes);
    }

private:
    struct alignas(std::max_align_t) Block {
        Block* prev;
    };
    static constexpr size_t kBlockBytes = 64 * 1024;

    void Grow(size_t bytes) {
        auto* block = static_cast<Block*>(::operator new(sizeof(Block) + bytes));
        block->prev = last_;
        last_ = block;
        next_ = reinterpret_cast<char*>(block + 1);
        end_ = next_ + bytes;
    }
    static char* Align(char* at, size_t align) {
        const auto v = reinterpret_cast<uintptr_t>(at);
        return at + ((align - v % align) % align);
    }
    void* do_allocate(size_t bytes, size_t align) override {
        char* at = next_ ? Align(next_, align) : nullptr;
        if (!at || at > end_ || size_t(end_ - at) < bytes) {
            Grow(std::max(bytes + align, kBlockBytes));
            at = Align(next_, align);
        }
        next_ = at + bytes;
        return at;
    }
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    Block* last_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// Room kept beyond the loaded store: about a hundred bytes per key with its entry, so some four
// thousand keys can be added in a session before the heap is asked again.
constexpr size_t kSpareBytes = 512 * 1024;
constexpr size_t kSpareKeys = 4096;

using Key = Prefs::Key;

struct PrefsState {
    // Declared before everything that allocates from them, so they go last.
    Reserve reserve;
    std::pmr::unsynchronized_pool_resource pool{&reserve};

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    std::string path;
    bool open = false;
    Prefs::Map<int32_t> ints{&pool};
    Prefs::Map<Key> texts{&pool};
    // Changes since the last save, each key in one list: keys set or changed as the key text of
    // their entry in `ints` or `texts` (stable while the entry lives, so marking a key, new or
    // not, makes no heap block), and deleted keys by value.
    std::vector<const Key*> dirty;
    std::pmr::vector<Key> removed{&pool};
    bool clearPending = false;  // DeleteAll not yet written
    // Stored values a 32-bit read cannot carry (wider integers, fractions), by key, as stored.
    Prefs::Map<Key> lossy{&pool};
    bool keptCopy = false;     // the store as it was has been copied aside this session
    bool saidUnsaved = false;  // "not saved" said once
};

PrefsState& P() {
    static PrefsState state;
    return state;
}

// `entryKey` is the key text of an entry in ints or texts. The lists stay short between saves.
void MarkDirty(const Key* entryKey) {
    auto& p = P();
    if (std::find(p.dirty.begin(), p.dirty.end(), entryKey) == p.dirty.end()) p.dirty.push_back(entryKey);
    p.removed.erase(std::remove(p.removed.begin(), p.removed.end(), *entryKey), p.removed.end());
}

// Before an entry goes: its key text must not stay in the list.
void Unmark(const Key* entryKey) {
    auto& p = P();
    p.dirty.erase(std::remove(p.dirty.begin(), p.dirty.end(), entryKey), p.dirty.end());
}

void MarkRemoved(std::string_view key) {
    auto& p = P();
    if (std::find(p.removed.begin(), p.removed.end(), key) == p.removed.end()) p.removed.emplace_back(key);
}

void ForgetLossy(std::string_view key) {
    auto& p = P();
    if (auto it = p.lossy.find(key); it != p.lossy.end()) p.lossy.erase(it);
}

void ClearDirty() {
    auto& p = P();
    p.dirty.clear();
    p.removed.clear();
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void Finalize(sqlite3_stmt*& s) {
    if (s) sqlite3_finalize(s);
    s = nullptr;
}

void CloseDb() {
    auto& p = P();
    Finalize(p.upsert);
    Finalize(p.remove);
    Finalize(p.removeAll);
    Finalize(p.begin);
    Finalize(p.commit);
    Finalize(p.rollback);
    if (p.db) sqlite3_close_v2(p.db);
    p.db = nullptr;
}

bool IsDamage(int rc) {
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// True when the path exists as something other than a regular file (or a link to one).
bool InTheWay(const std::string& path, bool allowLink) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        if (!allowLink) return true;
        return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    }
    return !S_ISREG(st.st_mode);
}

std::string Stamp() {
    return std::to_string(static_cast<long long>(std::time(nullptr)));
}

// A name beside path that nothing holds yet.
std::string FreeName(const std::string& base) {
    std::string target = base;
    for (int n = 1; FileExists(target) || FileExists(target + "-wal"); ++n)
        target = base + "-" + std::to_string(n);
    return target;
}

int32_t Saturate(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A whole-text integer ("77", "-3"), as stored by hand or by another tool.
std::optional<int64_t> WholeNumber(std::string_view text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

// Before a value the game cannot read exactly is replaced, the store as it was is copied aside
// once, so nothing stored is ever lost to a blind write.
void KeepCopy(std::string_view key, std::string_view stored, const std::string& reading) {
    auto& p = P();
    if (p.keptCopy) return;
    p.keptCopy = true;
    std::string copy;
    if (p.db) {
        copy = FreeName(p.path + ".unreadable-" + Stamp());
        char* sql = sqlite3_mprintf("VACUUM INTO %Q", copy.c_str());
        if (sqlite3_exec(p.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) copy.clear();
        sqlite3_free(sql);
    }
    Log::Warning("PREFS: [" + p.path + "] key [" + std::string(key) + "] holds " + std::string(stored) +
                 ", which reads as " + reading +
                 (copy.empty() ? std::string("; no copy of the store could be kept")
                               : "; the store as it was is kept as " + copy));
}

// Outcome of trying to open one file.
enum class OpenResult { OK, DAMAGED, FAILED };

OpenResult TryOpen(const std::string& path, std::string& error) {
    auto& p = P();
    int rc = sqlite3_open_v2(path.c_str(), &p.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        error = p.db ? sqlite3_errmsg(p.db) : sqlite3_errstr(code);
        int ext = p.db ? sqlite3_extended_errcode(p.db) : code;
        CloseDb();
        return IsDamage(code) || IsDamage(ext & 0xff) ? OpenResult::DAMAGED : OpenResult::FAILED;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(p.db, 2000);
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "PRAGMA journal_size_limit=1048576;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value);";
    rc = sqlite3_exec(p.db, setup, nullptr, nullptr, nullptr);
    // A file that opens but holds another layout (a view named prefs, other columns) is not ours
    // to write into: it is set aside like a damaged one. Locks and I/O errors are not damage.
    auto layout = [&](int code) {
        if (code == SQLITE_ERROR || code == SQLITE_MISMATCH || code == SQLITE_CONSTRAINT) {
            error = std::string("not a preference store: ") +
                    (p.db ? sqlite3_errmsg(p.db) : sqlite3_errstr(code));
            CloseDb();
            return OpenResult::DAMAGED;
        }
        return fail(code);
    };
    if (rc != SQLITE_OK) return layout(rc);

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(p.db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    bool ok = rc == SQLITE_ROW &&
              std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) {
        if (rc != SQLITE_ROW && !IsDamage(rc)) return fail(rc);
        error = "integrity check failed";
        CloseDb();
        return OpenResult::DAMAGED;
    }

    // Exactly (key TEXT PRIMARY KEY, value): the upsert relies on the key being unique.
    sqlite3_stmt* info = nullptr;
    rc = sqlite3_prepare_v2(p.db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &info,
                            nullptr);
    if (rc != SQLITE_OK) return layout(rc);
    std::string columns;
    while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(info, 0);
        columns += std::string(name ? reinterpret_cast<const char*>(name) : "") + ":" +
                   std::to_string(sqlite3_column_int(info, 1)) + " ";
    }
    sqlite3_finalize(info);
    if (rc != SQLITE_DONE) return fail(rc);
    if (columns != "key:1 value:0 ") {
        error = "not a preference store: table prefs has the columns " + columns;
        CloseDb();
        return OpenResult::DAMAGED;
    }

    sqlite3_stmt* read = nullptr;
    rc = sqlite3_prepare_v2(p.db, "SELECT key, value FROM prefs", -1, &read, nullptr);
    if (rc != SQLITE_OK) return layout(rc);
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(read, 0);
        if (!key) continue;
        const Key k(reinterpret_cast<const char*>(key), &p.pool);
        switch (sqlite3_column_type(read, 1)) {
            case SQLITE_INTEGER: {
                const int64_t v = sqlite3_column_int64(read, 1);
                p.ints[k] = Saturate(v);
                if (v != p.ints[k]) p.lossy[k] = std::to_string(v);
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(read, 1);
                const double r = std::isfinite(v) ? std::round(v) : 0;
                p.ints[k] = r >= 2147483647.0    ? std::numeric_limits<int32_t>::max()
                            : r <= -2147483648.0 ? std::numeric_limits<int32_t>::min()
                                                 : static_cast<int32_t>(r);
                if (static_cast<double>(p.ints[k]) != v) {
                    char text[64];
                    std::snprintf(text, sizeof text, "%.17g", v);
                    p.lossy[k] = text;
                }
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* bytes = sqlite3_column_blob(read, 1);
                const int n = sqlite3_column_bytes(read, 1);
                p.texts[k] = bytes ? std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(n))
                                   : std::string_view();
                break;
            }
            default:
                break;  // NULL: no value to keep
        }
    }
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) {
        p.ints.clear();
        p.texts.clear();
        p.lossy.clear();
        return fail(rc);
    }

    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&p.upsert,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
         "excluded.value"},
        {&p.remove, "DELETE FROM prefs WHERE key = ?1"},
        {&p.removeAll, "DELETE FROM prefs"},
        {&p.begin, "BEGIN IMMEDIATE"},
        {&p.commit, "COMMIT"},
        {&p.rollback, "ROLLBACK"},
    };
    for (auto& s : statements) {
        rc = sqlite3_prepare_v3(p.db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) return layout(rc);
    }
    return OpenResult::OK;
}

// Moves a damaged file (and its WAL, which must not be replayed into a fresh file) out of the way.
std::string SetAside(const std::string& path) {
    const std::string target = FreeName(path + ".damaged-" + Stamp());
    if (std::rename(path.c_str(), target.c_str()) != 0) return {};
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string from = path + suffix;
        if (FileExists(from)) std::rename(from.c_str(), (target + suffix).c_str());
    }
    return target;
}

bool Step(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

}  // namespace

bool Prefs::Open(const std::string& path) {
    Close();
    auto& p = P();
    p.path = path;
    p.open = true;
    if (path.empty()) return true;

    // The journal files must be plain files: a folder there stops every open, and a link would
    // have the store write wherever it points. They are moved aside with their own line.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string companion = path + suffix;
        if (!InTheWay(companion, false)) continue;
        const std::string aside = FreeName(companion + ".damaged-" + Stamp());
        if (std::rename(companion.c_str(), aside.c_str()) == 0)
            Log::Warning("PREFS: [" + companion + "] is not a regular file, set aside as " + aside);
        else
            Log::Error("PREFS: [" + companion + "] is not a regular file and cannot be moved aside");
    }
    std::string error;
    // Something other than a file in the store's place (a folder, a FIFO, a device) is damage too.
    OpenResult r = OpenResult::DAMAGED;
    if (InTheWay(path, true))
        error = "it is not a regular file";
    else
        r = TryOpen(path, error);
    if (r == OpenResult::DAMAGED) {
        std::string aside = SetAside(path);
        if (aside.empty()) {
            Log::Error("PREFS: [" + path + "] is damaged (" + error +
                       ") and cannot be moved aside; keeping preferences in memory");
            return false;
        }
        Log::Warning("PREFS: [" + path + "] is damaged, set aside as " + aside + "; starting fresh");
        r = TryOpen(path, error);
    }
    if (r != OpenResult::OK) {
        // Not damage (locked, unreadable folder...): leave the file untouched and run from memory.
        Log::Error("PREFS: [" + path + "] cannot be opened (" + error + "); keeping preferences in memory");
        return false;
    }
    p.dirty.reserve(256);
    p.removed.reserve(16);
    p.ints.reserve(p.ints.size() + kSpareKeys);
    p.texts.reserve(p.texts.size() + kSpareKeys / 8);
    p.reserve.Keep(kSpareBytes);
    return true;
}

void Prefs::Close() {
    auto& p = P();
    CloseDb();
    p.open = false;
    p.path.clear();
    ClearDirty();
    // Empty containers hold nothing of the reserve, which then goes back whole.
    p.ints = Prefs::Map<int32_t>(&p.pool);
    p.texts = Prefs::Map<Key>(&p.pool);
    p.lossy = Prefs::Map<Key>(&p.pool);
    p.removed = std::pmr::vector<Key>(&p.pool);
    p.pool.release();
    p.reserve.Release();
    p.clearPending = false;
    p.keptCopy = false;
    p.saidUnsaved = false;
}

bool Prefs::IsOpen() {
    return P().open;
}
const std::string& Prefs::Path() {
    return P().path;
}

bool Prefs::HasKey(std::string_view key) {
    return P().ints.count(key) || P().texts.count(key);
}

int32_t Prefs::GetInt(std::string_view key, int32_t fallback) {
    auto& p = P();
    auto it = p.ints.find(key);
    if (it != p.ints.end()) {
        if (auto lossy = p.lossy.find(key); lossy != p.lossy.end())
            KeepCopy(key, lossy->second, std::to_string(it->second));
        return it->second;
    }
    // A number stored as text (by hand, another tool or an older build) still reads as itself.
    auto text = p.texts.find(key);
    if (text == p.texts.end()) return fallback;
    if (auto v = WholeNumber(text->second)) {
        const int32_t read = Saturate(*v);
        if (read != *v) KeepCopy(key, text->second, std::to_string(read));
        return read;
    }
    KeepCopy(key, "the text \"" + std::string(std::string_view(text->second).substr(0, 64)) + "\"",
             std::to_string(fallback));
    return fallback;
}

void Prefs::SetInt(std::string_view key, int32_t value) {
    auto& p = P();
    if (auto lossy = p.lossy.find(key); lossy != p.lossy.end())
        KeepCopy(key, lossy->second, std::to_string(value));
    auto it = p.ints.find(key);
    if (it != p.ints.end()) {
        if (it->second == value && !p.lossy.count(key)) return;
        it->second = value;
    } else {
        if (auto t = p.texts.find(key); t != p.texts.end()) {
            Unmark(&t->first);
            p.texts.erase(t);
        }
        it =
            p.ints.emplace(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(value))
                .first;
    }
    ForgetLossy(key);
    MarkDirty(&it->first);
}

std::string Prefs::GetString(std::string_view key, const std::string& fallback) {
    auto it = P().texts.find(key);
    return it == P().texts.end() ? fallback : std::string(it->second);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    auto& p = P();
    auto it = p.texts.find(key);
    if (it != p.texts.end()) {
        if (it->second == value) return;
        it->second = value;
    } else {
        if (auto i = p.ints.find(key); i != p.ints.end()) {
            Unmark(&i->first);
            p.ints.erase(i);
        }
        it = p.texts
                 .emplace(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(value))
                 .first;
    }
    ForgetLossy(key);
    MarkDirty(&it->first);
}

void Prefs::DeleteKey(std::string_view key) {
    auto& p = P();
    ForgetLossy(key);
    bool had = false;
    if (auto i = p.ints.find(key); i != p.ints.end()) {
        Unmark(&i->first);
        p.ints.erase(i);
        had = true;
    }
    if (auto t = p.texts.find(key); t != p.texts.end()) {
        Unmark(&t->first);
        p.texts.erase(t);
        had = true;
    }
    if (had) MarkRemoved(key);
}

void Prefs::DeleteAll() {
    auto& p = P();
    p.ints.clear();
    p.texts.clear();
    ClearDirty();
    p.lossy.clear();
    p.clearPending = true;
}

bool Prefs::Save() {
    auto& p = P();
    if (p.dirty.empty() && p.removed.empty() && !p.clearPending) return true;
    if (!p.db) {
        if (p.path.empty()) {  // the in-memory store asked for
            ClearDirty();
            p.clearPending = false;
            return true;
        }
        // The file could not be opened: the changes stay dirty and the failure is not hidden.
        if (!p.saidUnsaved)
            Log::Error("PREFS: [" + p.path + "] is not open; progress of this session is not being saved");
        p.saidUnsaved = true;
        return false;
    }
    bool ok = Step(p.begin);
    if (ok && p.clearPending) ok = Step(p.removeAll);
    for (auto it = p.removed.begin(); ok && it != p.removed.end(); ++it) {
        sqlite3_bind_text(p.remove, 1, it->data(), static_cast<int>(it->size()), SQLITE_STATIC);
        ok = Step(p.remove);
    }
    for (auto it = p.dirty.begin(); ok && it != p.dirty.end(); ++it) {
        const Key& key = **it;
        if (auto i = p.ints.find(key); i != p.ints.end()) {
            sqlite3_bind_text(p.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int64(p.upsert, 2, i->second);
            ok = Step(p.upsert);
        } else if (auto t = p.texts.find(key); t != p.texts.end()) {
            sqlite3_bind_text(p.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_text(p.upsert, 2, t->second.data(), static_cast<int>(t->second.size()),
                              SQLITE_STATIC);
            ok = Step(p.upsert);
        }
    }
    if (ok) ok = Step(p.commit);
    sqlite3_clear_bindings(p.upsert);
    sqlite3_clear_bindings(p.remove);
    if (!ok) {
        std::string error = sqlite3_errmsg(p.db);
        if (!sqlite3_get_autocommit(p.db)) Step(p.rollback);
        // The changes stay dirty, so the next save tries them again.
        Log::Error("PREFS: [" + p.path + "] save failed (" + error + "); " +
                   std::to_string(p.dirty.size() + p.removed.size()) + " changes kept in memory");
        return false;
    }
    ClearDirty();
    p.clearPending = false;
    return true;
}

size_t Prefs::DirtyCount() {
    return P().dirty.size() + P().removed.size() + (P().clearPending ? 1 : 0);
}

const Prefs::Map<int32_t>& Prefs::All() {
    return P().ints;
}

const Prefs::Map<Prefs::Key>& Prefs::AllTexts() {
    return P().texts;
}

sqlite3* Prefs::Database() {
    return P().db;
}

}  // namespace engine
