// Sections: state and values; the file (open, load, move aside); reads; writes; commit.
#include "platform/storage/Settings.h"

#include "platform/engine/Log.h"
#include "platform/engine/Saturating.h"

#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <variant>

namespace engine {
namespace {

namespace fs = std::filesystem;

// ---- state and values ----

struct Value {
    Settings::Type type = Settings::Type::Int;
    int32_t i = 0;
    float f = 0.0f;
    std::string s;

    bool operator==(const Value& o) const {
        if (type != o.type) return false;
        switch (type) {
        case Settings::Type::Int:
            return i == o.i;
        case Settings::Type::Float:
            return std::bit_cast<uint32_t>(f) == std::bit_cast<uint32_t>(o.f);
        default:
            return s == o.s;
        }
    }
};

enum Stmt { Begin, CommitTx, Rollback, Upsert, Remove, RemoveAll, StmtCount };

const char* const kStmtSql[StmtCount] = {
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "INSERT OR REPLACE INTO prefs(key, type, ivalue, svalue) VALUES(?1, ?2, ?3, ?4)",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
};

constexpr int kTypeInt = 0, kTypeFloat = 1, kTypeString = 2;

// The write-ahead journal is folded into the file once it holds this many pages (4 KiB each; a frame
// of the game writes one or two), and cut back to this size after a frame that made it larger.
constexpr int kWalCheckpointPages = 32;
constexpr long long kWalSizeLimit = 256 * 1024;

struct State {
    std::map<std::string, Value> values;
    // Changes since the last commit, applied after the clear when pendingClear is set; an empty
    // optional is a delete. Only kept while a file is open.
    std::map<std::string, std::optional<Value>> pending;
    bool pendingClear = false;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt[StmtCount] = {};
    fs::path file;
    bool commitFailing = false;
    // Open found no room on the disk: the store runs in memory and Commit tries to open the file again
    // every kReopenEvery calls, then writes what differs.
    bool waitingForSpace = false;
    int commitsSinceTry = 0;
};

constexpr int kReopenEvery = 300;

State& S() {
    static State* state = new State(); // never destroyed: a late write at exit must still find it
    return *state;
}

// ---- the file ----

enum class OpenOutcome { Ok, Damaged, Unavailable };

struct OpenError {
    OpenOutcome outcome;
    std::string why;
    bool noSpace = false; // the disk was full: worth trying again later
};

// Only SQLite's verdict on the content makes a file damaged. Everything else (busy, locked, read-only,
// unopenable journals, permissions, I/O, memory, disk space) says nothing about what the file holds,
// so such a file is kept.
OpenOutcome Classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
        return OpenOutcome::Damaged;
    default:
        return OpenOutcome::Unavailable;
    }
}

OpenError Failure(sqlite3* db, int rc, const std::string& what) {
    const bool full = (rc & 0xff) == SQLITE_FULL || (db && sqlite3_system_errno(db) == ENOSPC);
    return {Classify(rc), what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), full};
}

void CloseHandle(State& s) {
    for (auto*& st : s.stmt) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

// Steps a statement that returns no rows and resets it; gives the step's result (SQLITE_DONE when it ran
// to completion).
int Step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc;
}

bool Run(sqlite3_stmt* st) {
    return Step(st) == SQLITE_DONE;
}

std::optional<OpenError> Exec(sqlite3* db, const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, sql);
    return std::nullopt;
}

// Reads one row into `out`; false when the row does not fit the schema.
bool ReadRow(sqlite3_stmt* st, std::string& key, Value& out) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER)
        return false;
    key.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
    int64_t type = sqlite3_column_int64(st, 1);
    int64_t iv = sqlite3_column_int64(st, 2);
    bool hasInt = sqlite3_column_type(st, 2) == SQLITE_INTEGER;
    switch (type) {
    case kTypeInt:
        if (!hasInt || iv < std::numeric_limits<int32_t>::min() || iv > std::numeric_limits<int32_t>::max())
            return false;
        out = Value{Settings::Type::Int, static_cast<int32_t>(iv), 0.0f, {}};
        return true;
    case kTypeFloat:
        if (!hasInt || iv < 0 || iv > std::numeric_limits<uint32_t>::max()) return false;
        out = Value{Settings::Type::Float, 0, std::bit_cast<float>(static_cast<uint32_t>(iv)), {}};
        return true;
    case kTypeString:
        if (sqlite3_column_type(st, 3) != SQLITE_TEXT) return false;
        out = Value{Settings::Type::String, 0, 0.0f, {}};
        out.s.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), sqlite3_column_bytes(st, 3));
        return true;
    default:
        return false;
    }
}

// Runs a statement that returns one text row (a pragma) and gives that text.
std::variant<std::string, OpenError> Pragma(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        auto e = Failure(db, rc, sql);
        sqlite3_finalize(st);
        return e;
    }
    const unsigned char* text = sqlite3_column_text(st, 0);
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    sqlite3_finalize(st);
    return out;
}

// Reads every row of the prefs table into `values`. A table of another layout is damage.
std::optional<OpenError> LoadRows(sqlite3* db, const fs::path& path, std::map<std::string, Value>& values) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, ivalue, svalue FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return OpenError{OpenOutcome::Damaged, std::string("schema: ") + sqlite3_errmsg(db)};
    int skipped = 0;
    std::string key;
    Value value;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (ReadRow(st, key, value))
            values.insert_or_assign(key, value);
        else
            skipped++;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return Failure(db, rc, "load");
    if (skipped > 0)
        LogWarning("settings: skipped " + std::to_string(skipped) + " unusable rows in " + path.string());
    return std::nullopt;
}

// "file:" URI of a path, every byte outside the unreserved set percent-encoded.
std::string FileUri(const fs::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// Reads a file that cannot be opened for writing, without writing anything. With no journal content
// beside it the file alone holds every value and is read as an immutable file, which makes no journal
// files (SQLite would make them with the file's own read-only mode, and they would keep the store
// unwritable once the file is writable again). Otherwise it is read first as an ordinary reader, then
// (when even that needs a journal or lock it cannot have, as in a read-only folder or beside an
// unopenable -wal) as an immutable file. True with `values` filled when the rows were read.
bool LoadReadOnly(const fs::path& path, std::map<std::string, Value>& values, std::string& why) {
    std::error_code ec;
    const fs::path wal = path.string() + "-wal";
    const bool journal = fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
    const std::vector<const char*> queries = journal ? std::vector<const char*>{"?mode=ro", "?immutable=1"}
                                                     : std::vector<const char*>{"?immutable=1"};
    for (const char* query : queries) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2((FileUri(path) + query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
        std::optional<OpenError> e;
        if (rc != SQLITE_OK) {
            e = Failure(db, rc, "open for reading");
        } else {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, 200);
            auto check = Pragma(db, "PRAGMA quick_check");
            if (auto* ce = std::get_if<OpenError>(&check))
                e = *ce;
            else if (std::get<std::string>(check) != "ok")
                e = OpenError{OpenOutcome::Damaged, "integrity check"};
            else if (sqlite3_table_column_metadata(db, "main", "prefs", nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr) != SQLITE_OK)
                e = std::nullopt; // no table yet: an empty store
            else
                e = LoadRows(db, path, values);
        }
        sqlite3_close_v2(db);
        if (!e) return true;
        values.clear();
        why = e->why;
    }
    return false;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Opens the file into `s` (handle, statements, values). The file is judged before anything is written
// to it, so a file moved aside is as it was found. On failure nothing is left open.
std::optional<OpenError> TryOpen(State& s, const fs::path& path) {
    s.values.clear();
    auto fail = [&](OpenError e) {
        CloseHandle(s);
        s.values.clear();
        return std::optional<OpenError>(std::move(e));
    };
    if (std::error_code ec; fs::exists(path, ec) && !fs::is_regular_file(path, ec))
        return fail({OpenOutcome::Damaged, "not a file"});
    // A file this process may not write is not opened for writing at all: SQLite would open it read-only
    // and make its journal files, read-only like the file, beside it.
    if (Exists(path) && ::access(path.c_str(), W_OK) != 0)
        return fail({OpenOutcome::Unavailable, "the file is read-only"});
    int rc = sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(Failure(s.db, rc, "open"));
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, 200);

    auto check = Pragma(s.db, "PRAGMA quick_check");
    if (auto* e = std::get_if<OpenError>(&check)) return fail(*e);
    if (const std::string& report = std::get<std::string>(check); report != "ok") {
        std::string brief = report.substr(0, 200);
        for (char& c : brief)
            if (c == '\n') c = ' ';
        return fail({OpenOutcome::Damaged, "integrity check: " + brief});
    }

    if (auto e =
            Exec(s.db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT "
                       "NULL, ivalue INTEGER, svalue TEXT) WITHOUT ROWID"))
        return fail(*e);
    if (sqlite3_db_readonly(s.db, "main") == 1)
        return fail({OpenOutcome::Unavailable, "the file is read-only"});

    if (auto e = LoadRows(s.db, path, s.values)) return fail(*e);

    auto mode = Pragma(s.db, "PRAGMA journal_mode=WAL");
    if (auto* e = std::get_if<OpenError>(&mode)) return fail(*e);
    if (std::get<std::string>(mode) != "wal")
        LogWarning("settings: " + path.string() + " keeps journal mode " + std::get<std::string>(mode));
    if (auto e = Exec(s.db, "PRAGMA synchronous=NORMAL")) return fail(*e);
    // A small journal that keeps its room: checkpointed every few frames and cut back after a large
    // frame, it stays within a fixed size and is then rewritten in place, so on a disk that others
    // have filled the store still has the room it needs for an ordinary frame.
    if (auto e = Exec(s.db, ("PRAGMA wal_autocheckpoint=" + std::to_string(kWalCheckpointPages)).c_str()))
        return fail(*e);
    if (auto e = Exec(s.db, ("PRAGMA journal_size_limit=" + std::to_string(kWalSizeLimit)).c_str()))
        return fail(*e);

    for (int i = 0; i < StmtCount; i++) {
        rc = sqlite3_prepare_v3(s.db, kStmtSql[i], -1, SQLITE_PREPARE_PERSISTENT, &s.stmt[i], nullptr);
        if (rc != SQLITE_OK) return fail(Failure(s.db, rc, kStmtSql[i]));
    }
    // SQLite opens some unwritable files (a -shm it cannot map for writing) without complaint; a write
    // lock taken and given back tells. A file merely busy at this moment is still writable.
    rc = sqlite3_step(s.stmt[Begin]);
    sqlite3_reset(s.stmt[Begin]);
    if (rc == SQLITE_DONE)
        Run(s.stmt[Rollback]);
    else if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED)
        return fail({OpenOutcome::Unavailable, std::string("cannot write: ") + sqlite3_errmsg(s.db),
                     (rc & 0xff) == SQLITE_FULL || sqlite3_system_errno(s.db) == ENOSPC});
    return std::nullopt;
}

// Moves the file and its journals aside. Returns the new name of the file, or nothing when the file or
// a journal that would be replayed into a new file is still in place.
std::optional<fs::path> MoveAside(const fs::path& path) {
    const std::string base = path.string();
    const std::string stamp = base + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = stamp;
    for (int n = 2; Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-journal"); n++)
        aside = stamp + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) return std::nullopt;
    for (const char* journal : {"-wal", "-journal"}) {
        if (!Exists(base + journal)) continue;
        fs::rename(base + journal, aside + journal, ec);
        if (ec) fs::remove(base + journal, ec);
        if (Exists(base + journal)) return std::nullopt;
    }
    fs::remove(base + "-shm", ec);
    return fs::path(aside);
}

// ---- writes ----

void Write(const std::string& key, Value value) {
    auto& s = S();
    auto it = s.values.find(key);
    if (it != s.values.end() && it->second == value) return;
    if (s.db) s.pending.insert_or_assign(key, value);
    s.values.insert_or_assign(key, std::move(value));
}

const Value* Lookup(const std::string& key) {
    auto& s = S();
    auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : &it->second;
}

// Writes the pending changes in one transaction. SQLITE_DONE when they are in the file; otherwise the
// transaction is rolled back, the changes stay pending, and the failing step's result code is returned.
int WritePending(State& s) {
    auto* const* st = s.stmt;
    int rc = Step(st[Begin]);
    if (rc == SQLITE_DONE && s.pendingClear) rc = Step(st[RemoveAll]);
    for (auto it = s.pending.begin(); rc == SQLITE_DONE && it != s.pending.end(); ++it) {
        const std::string& key = it->first;
        if (!it->second) {
            sqlite3_bind_text(st[Remove], 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            rc = Step(st[Remove]);
            continue;
        }
        const Value& v = *it->second;
        sqlite3_stmt* up = st[Upsert];
        sqlite3_bind_text(up, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        switch (v.type) {
        case Settings::Type::Int:
            sqlite3_bind_int(up, 2, kTypeInt);
            sqlite3_bind_int64(up, 3, v.i);
            break;
        case Settings::Type::Float:
            sqlite3_bind_int(up, 2, kTypeFloat);
            sqlite3_bind_int64(up, 3, std::bit_cast<uint32_t>(v.f));
            break;
        case Settings::Type::String:
            sqlite3_bind_int(up, 2, kTypeString);
            sqlite3_bind_text(up, 4, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
            break;
        }
        rc = Step(up);
    }
    if (rc == SQLITE_DONE) rc = Step(st[CommitTx]);
    if (rc != SQLITE_DONE && !sqlite3_get_autocommit(s.db)) Run(st[Rollback]);
    return rc;
}

// While waiting for space: opens the file again and makes pending whatever the session changed
// against it. True when the file is open.
bool Reopen(State& s) {
    std::map<std::string, Value> memory = std::move(s.values);
    auto error = TryOpen(s, s.file);
    if (error) {
        s.values = std::move(memory);
        if (!error->noSpace) {
            s.waitingForSpace = false;
            LogError("settings: cannot use " + s.file.string() + " (" + error->why +
                     "); settings are kept in memory only");
        }
        return false;
    }
    s.waitingForSpace = false;
    for (const auto& [key, value] : memory) {
        auto it = s.values.find(key);
        if (it == s.values.end() || !(it->second == value)) s.pending.insert_or_assign(key, value);
    }
    for (const auto& entry : s.values)
        if (!memory.contains(entry.first)) s.pending.insert_or_assign(entry.first, std::nullopt);
    s.values = std::move(memory);
    Log("settings: there is room for " + s.file.string() + " again; saving resumes");
    return true;
}

} // namespace

bool Settings::Open(const std::filesystem::path& file) {
    Close();
    auto& s = S();
    s.values.clear();
    s.pending.clear();
    s.pendingClear = false;
    s.commitFailing = false;
    s.waitingForSpace = false;
    s.commitsSinceTry = 0;

    std::error_code ec;
    fs::path path = fs::absolute(file, ec); // never a "file:" name SQLite might read as a URI
    if (ec) path = file;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    s.file = path;
    const std::string name = path.string();

    auto error = TryOpen(s, path);
    if (!error) return true;
    if (error->outcome == OpenOutcome::Unavailable) {
        std::string why;
        if (error->noSpace) {
            if (Exists(path)) LoadReadOnly(path, s.values, why);
            LogError("settings: no room on the disk for " + name + " (" + error->why +
                     "); progress is kept in memory and saved once there is room");
            s.waitingForSpace = true;
        } else if (Exists(path) && LoadReadOnly(path, s.values, why)) {
            LogError("settings: " + name + " can be read but not written (" + error->why +
                     "); progress cannot be saved and is kept in memory for this session");
        } else {
            LogError("settings: cannot use " + name + " (" + error->why +
                     "); the file is kept and settings are kept in memory only");
        }
        return false;
    }
    if (Exists(path) || Exists(name + "-wal")) {
        auto aside = Exists(path) ? MoveAside(path) : std::nullopt;
        if (!aside) {
            LogError("settings: " + name + " is damaged (" + error->why +
                     ") and cannot be moved aside; settings are kept in memory only");
            return false;
        }
        LogError("settings: " + name + " is damaged (" + error->why + "); moved to " + aside->string() +
                 ", starting with defaults");
        error = TryOpen(s, path);
        if (!error) return true;
    }
    LogError("settings: cannot create " + name + " (" + error->why + "); settings are kept in memory only");
    return false;
}

void Settings::Close() {
    auto& s = S();
    if (!s.db) return;
    Commit();
    if (HasPendingChanges())
        LogError("settings: " + std::to_string(s.pending.size() + (s.pendingClear ? 1 : 0)) +
                 " changes could not be written to " + s.file.string() + " before closing");
    s.pending.clear();
    s.pendingClear = false;
    CloseHandle(s);
}

bool Settings::IsOpen() {
    return S().db != nullptr;
}

// ---- reads ----

int Settings::GetInt(const std::string& key, int defaultValue) {
    const Value* v = Lookup(key);
    if (!v) return defaultValue;
    switch (v->type) {
    case Type::Int:
        return v->i;
    case Type::Float:
        if (std::isnan(v->f)) return defaultValue;
        if (v->f >= 2147483648.0f) return std::numeric_limits<int>::max();
        if (v->f <= -2147483648.0f) return std::numeric_limits<int>::min();
        return static_cast<int>(v->f);
    default:
        return defaultValue;
    }
}

float Settings::GetFloat(const std::string& key, float defaultValue) {
    const Value* v = Lookup(key);
    if (!v) return defaultValue;
    switch (v->type) {
    case Type::Float:
        return v->f;
    case Type::Int:
        return static_cast<float>(v->i);
    default:
        return defaultValue;
    }
}

std::string Settings::GetString(const std::string& key, const std::string& defaultValue) {
    const Value* v = Lookup(key);
    return v && v->type == Type::String ? v->s : defaultValue;
}

bool Settings::HasKey(const std::string& key) {
    return Lookup(key) != nullptr;
}

std::optional<Settings::Entry> Settings::Find(const std::string& key) {
    const Value* v = Lookup(key);
    if (!v) return std::nullopt;
    return Entry{key, v->type, v->i, v->f, v->s};
}

std::vector<Settings::Entry> Settings::List() {
    std::vector<Entry> out;
    out.reserve(S().values.size());
    for (auto& [key, v] : S().values)
        out.push_back(Entry{key, v.type, v.i, v.f, v.s});
    return out;
}

// ---- writes ----

void Settings::SetInt(const std::string& key, int value) {
    Write(key, Value{Type::Int, value, 0.0f, {}});
}

int Settings::AddInt(const std::string& key, long long delta) {
    const int sum = SaturatingAdd(GetInt(key, 0), delta);
    SetInt(key, sum);
    return sum;
}

void Settings::SetFloat(const std::string& key, float value) {
    Write(key, Value{Type::Float, 0, value, {}});
}

void Settings::SetString(const std::string& key, const std::string& value) {
    Write(key, Value{Type::String, 0, 0.0f, value});
}

void Settings::DeleteKey(const std::string& key) {
    auto& s = S();
    if (s.values.erase(key) == 0) return;
    if (s.db) s.pending.insert_or_assign(key, std::nullopt);
}

// Always clears the file too, so rows skipped as unusable on load go as well.
void Settings::DeleteAll() {
    auto& s = S();
    s.values.clear();
    s.pending.clear();
    if (s.db) s.pendingClear = true;
}

// ---- commit ----

bool Settings::HasPendingChanges() {
    return S().pendingClear || !S().pending.empty();
}

void Settings::Commit() {
    auto& s = S();
    if (!s.db && s.waitingForSpace && ++s.commitsSinceTry >= kReopenEvery) {
        s.commitsSinceTry = 0;
        Reopen(s);
    }
    if (!s.db || !HasPendingChanges()) return;
    int rc = WritePending(s);
    if ((rc & 0xff) == SQLITE_FULL) {
        // The journal could not grow. Folding it into the file lets the next transaction rewrite it
        // from its start, in room it already has.
        sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        rc = WritePending(s);
    }
    if (rc != SQLITE_DONE) {
        if (!s.commitFailing)
            LogError("settings: cannot write " + s.file.string() + " (" + sqlite3_errstr(rc) +
                     "); will try again");
        s.commitFailing = true;
        return;
    }
    if (s.commitFailing) Log("settings: writing " + s.file.string() + " works again");
    s.commitFailing = false;
    s.pending.clear();
    s.pendingClear = false;
}

} // namespace engine
