// Sections: fixture; reads and conversions; frames and persistence; keys; damaged, missing and locked
// files.
#include "platform/storage/Settings.h"
#include "platform/engine/Log.h"
#include "storage/DiskQuota.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>

using engine::Settings;
namespace fs = std::filesystem;

namespace {

// ---- fixture ----

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id separates test processes that run at the same time, and the counter
        // separates the tests within one process.
        dir = fs::temp_directory_path() /
              ("pw-settings-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // The folder is removed and not created again, so Open has to create it for the assertion
        // below to hold.
        fs::remove_all(dir);
        file = dir / "settings.db";
        ASSERT_TRUE(Settings::Open(file));
    }
    void TearDown() override {
        // The store is closed before its folder goes, because Settings is one shared store and the
        // next test opens it again on another path.
        Settings::Close();
        fs::remove_all(dir);
    }
    // Close commits what is pending and Open reads the file again, so checks after this call see
    // what reached the disk and not just the copy in memory. A failed assertion here leaves only
    // this helper; the test itself goes on.
    void Reopen() {
        Settings::Close();
        ASSERT_TRUE(Settings::Open(file));
    }
    // Keys come in the order List gives them. The tests compare them with sorted vectors without
    // sorting here, so they also check that List is ordered by key.
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (auto& e : Settings::List())
            keys.push_back(e.key);
        return keys;
    }
    // Looks only directly in the test folder, for names that start with the store's file name plus
    // ".damaged-".
    std::vector<fs::path> MovedAside() {
        std::vector<fs::path> found;
        for (auto& p : fs::directory_iterator(dir))
            if (p.path().filename().string().starts_with("settings.db.damaged-")) found.push_back(p.path());
        return found;
    }

    fs::path dir, file;
};

// Comparing bit patterns tells -0.0f from 0.0f and lets a NaN match itself; == on floats does
// neither.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// ---- reads and conversions ----

struct ReadCase {
    const char* name;
    // Selects which one of the three stored values below is written; the other two are fillers.
    std::optional<Settings::Type> stored; // nothing: the key is missing
    int storedInt;
    float storedFloat;
    const char* storedString;
    int wantInt;            // read with default 7
    float wantFloat;        // read with default 1.5f, compared bit for bit
    const char* wantString; // read with default "dflt"
};

// A NaN with extra payload bits, so a store that swapped it for the usual quiet NaN would fail the
// bitwise comparison.
const float kNaN = std::bit_cast<float>(0x7fc12345u);
const float kInf = std::numeric_limits<float>::infinity();
using T = Settings::Type;

// INT_MAX reads back as 2147483648.0f because a float has 24 significant bits and 2147483647
// rounds up to 2^31. In the other direction 2^31 no longer fits an int and is clamped to INT_MAX.
const ReadCase kReads[] = {
    {"missing", std::nullopt, 0, 0, "", 7, 1.5f, "dflt"},
    {"int", T::Int, 42, 0, "", 42, 42.0f, "dflt"},
    {"int negative", T::Int, -5, 0, "", -5, -5.0f, "dflt"},
    {"int max", T::Int, INT_MAX, 0, "", INT_MAX, 2147483648.0f, "dflt"},
    {"int min", T::Int, INT_MIN, 0, "", INT_MIN, -2147483648.0f, "dflt"},
    {"int zero", T::Int, 0, 0, "", 0, 0.0f, "dflt"},
    {"float -2.7 truncates", T::Float, 0, -2.7f, "", -2, -2.7f, "dflt"},
    {"float 3.9 truncates", T::Float, 0, 3.9f, "", 3, 3.9f, "dflt"},
    {"float -0.5 truncates to 0", T::Float, 0, -0.5f, "", 0, -0.5f, "dflt"},
    {"float negative zero", T::Float, 0, -0.0f, "", 0, -0.0f, "dflt"},
    {"float smallest subnormal", T::Float, 0, std::numeric_limits<float>::denorm_min(), "", 0,
     std::numeric_limits<float>::denorm_min(), "dflt"},
    {"float 0.1", T::Float, 0, 0.1f, "", 0, 0.1f, "dflt"},
    {"float above int range clamps", T::Float, 0, 1e20f, "", INT_MAX, 1e20f, "dflt"},
    {"float 2^31 clamps", T::Float, 0, 2147483648.0f, "", INT_MAX, 2147483648.0f, "dflt"},
    {"float below int range clamps", T::Float, 0, -1e20f, "", INT_MIN, -1e20f, "dflt"},
    {"float infinity clamps", T::Float, 0, kInf, "", INT_MAX, kInf, "dflt"},
    {"float -infinity clamps", T::Float, 0, -kInf, "", INT_MIN, -kInf, "dflt"},
    {"float NaN gives the int default", T::Float, 0, kNaN, "", 7, kNaN, "dflt"},
    {"string of digits is no number", T::String, 0, 0, "12", 7, 1.5f, "12"},
    {"empty string", T::String, 0, 0, "", 7, 1.5f, ""},
};

std::string KeyOf(const ReadCase& c) {
    return std::string("read/") + c.name;
}

// Runs the same checks against the copy in memory and against the reopened file. HasKey and Find
// must agree with the table as well, so a default returned for a missing key is not mistaken for a
// stored value.
void ExpectReads() {
    for (const auto& c : kReads) {
        SCOPED_TRACE(c.name);
        const std::string key = KeyOf(c);
        EXPECT_EQ(Settings::HasKey(key), c.stored.has_value());
        EXPECT_EQ(Settings::GetInt(key, 7), c.wantInt);
        EXPECT_EQ(Bits(Settings::GetFloat(key, 1.5f)), Bits(c.wantFloat));
        EXPECT_EQ(Settings::GetString(key, "dflt"), c.wantString);
        auto entry = Settings::Find(key);
        ASSERT_EQ(entry.has_value(), c.stored.has_value());
        if (entry) {
            EXPECT_EQ(entry->type, *c.stored);
        }
    }
}

TEST_F(SettingsTest, ReadsConvertOrDefaultInMemoryAndAfterReopen) {
    for (const auto& c : kReads) {
        // The missing case is never written, so its reads have to return the defaults.
        if (!c.stored) continue;
        switch (*c.stored) {
        case T::Int:
            Settings::SetInt(KeyOf(c), c.storedInt);
            break;
        case T::Float:
            Settings::SetFloat(KeyOf(c), c.storedFloat);
            break;
        case T::String:
            Settings::SetString(KeyOf(c), c.storedString);
            break;
        }
    }
    ExpectReads();
    Reopen();
    ExpectReads();
}

TEST_F(SettingsTest, AddIntStopsAtTheEndsOfTheRange) {
    // The delta is a long long so that it can lie far outside the int range. INT_MAX - 5 plus 100
    // would pass the top by 95 and stops at INT_MAX; INT_MIN + 1 minus 10 would pass the bottom by
    // 9 and stops at INT_MIN.
    const struct {
        const char* name;
        std::optional<int> stored;
        long long delta;
        int want;
    } cases[] = {
        {"missing", std::nullopt, 5, 5},
        {"near the top", INT_MAX - 5, 100, INT_MAX},
        {"at the top", INT_MAX, 1, INT_MAX},
        {"near the bottom", INT_MIN + 1, -10, INT_MIN},
        {"a huge delta", 0, LLONG_MAX, INT_MAX},
        {"a huge negative delta", 0, LLONG_MIN, INT_MIN},
        {"plain", 40, 2, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the key, so no value carries over from the case before. A
        // missing key counts as 0, which makes 0 + 5 = 5 in the first case.
        Settings::DeleteKey("n");
        if (c.stored) Settings::SetInt("n", *c.stored);
        EXPECT_EQ(Settings::AddInt("n", c.delta), c.want);
        EXPECT_EQ(Settings::GetInt("n"), c.want);
    }
}

TEST_F(SettingsTest, AWriteReplacesTheType) {
    Settings::SetInt("k", 5);
    Settings::SetString("k", "x");
    // The key now holds a string, so the integer read gives the default -1 and not the earlier 5.
    EXPECT_EQ(Settings::GetInt("k", -1), -1);
    EXPECT_EQ(Settings::GetString("k"), "x");
    Settings::SetFloat("k", 2.5f);
    EXPECT_EQ(Settings::GetString("k", "none"), "none");
    // The float 2.5 is cut to 2 when read as an int; after the reopen the entry must still be a
    // float of 2.5 and not that 2.
    EXPECT_EQ(Settings::GetInt("k"), 2);
    Reopen();
    ASSERT_TRUE(Settings::Find("k"));
    EXPECT_EQ(Settings::Find("k")->type, T::Float);
    EXPECT_EQ(Settings::Find("k")->floatValue, 2.5f);
}

// ---- frames and persistence ----

TEST_F(SettingsTest, ACommitWritesTheFrameAsItStandsAtItsEnd) {
    Settings::SetInt("a", 1);
    Settings::SetInt("b", 1);
    Settings::Commit();

    // This frame mixes sets and deletes on the same keys. The last operation on each key decides:
    // "a" ends as 2, while "b" and "c" end deleted although both were set along the way.
    Settings::SetInt("a", 2);
    Settings::DeleteKey("b");
    Settings::SetInt("c", 3); // set, then deleted in the same frame
    Settings::DeleteKey("c");
    Settings::SetString("b", "back"); // deleted, then set again
    Settings::DeleteKey("b");
    EXPECT_TRUE(Settings::HasPendingChanges());
    Settings::Commit();
    EXPECT_FALSE(Settings::HasPendingChanges());
    Reopen();
    EXPECT_EQ(Keys(), std::vector<std::string>{"a"});
    EXPECT_EQ(Settings::GetInt("a"), 2);
}

TEST_F(SettingsTest, DeleteAllThenSetsCommitAsExactlyThat) {
    Settings::SetInt("old1", 1);
    Settings::SetInt("old2", 2);
    Settings::Commit();

    // Order matters within the frame: "gone" is set before DeleteAll and vanishes with the rest,
    // while "new" and "old1" are set after it and survive. "old2" is not set again and must be
    // gone from the file too.
    Settings::SetInt("gone", 3);
    Settings::DeleteAll();
    Settings::SetInt("new", 4);
    Settings::SetInt("old1", 5);
    Settings::Commit();
    Reopen();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"new", "old1"}));
    EXPECT_EQ(Settings::GetInt("old1"), 5);

    Settings::DeleteAll();
    Reopen(); // Close commits what is pending
    EXPECT_TRUE(Keys().empty());
}

TEST_F(SettingsTest, OnlyRealChangesArePendingAndClosedWritesStayInMemory) {
    Settings::SetInt("a", 1);
    Settings::SetFloat("f", 0.0f);
    Settings::Commit();
    // Writing a value that is already stored, or deleting a key that does not exist, must leave
    // nothing to commit.
    Settings::SetInt("a", 1);
    Settings::SetFloat("f", 0.0f);
    Settings::DeleteKey("missing");
    EXPECT_FALSE(Settings::HasPendingChanges());
    Settings::SetFloat("f", -0.0f); // another float, though it compares equal
    EXPECT_TRUE(Settings::HasPendingChanges());
    // This change is still pending when Close runs, so Close has to commit it; the 2 read after
    // the later Open comes from there.
    Settings::SetInt("a", 2);
    Settings::Close();
    EXPECT_FALSE(Settings::IsOpen());
    EXPECT_EQ(Settings::GetInt("a"), 2); // the copy outlives the file

    // Writes made while closed change only the copy in memory and are not marked pending. Open
    // then replaces that copy with the file's contents, so 3 falls back to 2 and "closed"
    // disappears.
    Settings::SetInt("a", 3);
    Settings::SetInt("closed", 1);
    EXPECT_EQ(Settings::GetInt("a"), 3);
    EXPECT_FALSE(Settings::HasPendingChanges());
    ASSERT_TRUE(Settings::Open(file));
    EXPECT_EQ(Settings::GetInt("a"), 2);
    EXPECT_EQ(Bits(Settings::GetFloat("f")), Bits(-0.0f));
    EXPECT_FALSE(Settings::HasKey("closed"));
}

// ---- keys ----

TEST_F(SettingsTest, AnyKeyAndStringIsPlainData) {
    // Covers the empty key, SQL quoting, non-ASCII text, wildcard characters and an embedded zero
    // byte. The length 10 is spelled out because a plain literal would stop at the zero byte and
    // collide with the separate key "nul".
    const std::vector<std::string> keys = {
        "",
        "it's \"quoted\"",
        "'); DROP TABLE prefs; --",
        "键 ünïcødé 🎡",
        std::string("nul\0inside", 10),
        "nul",
        "%_*?",
    };
    for (const auto& k : keys)
        Settings::SetString(k, k + "|" + k);
    Reopen();
    auto sorted = keys;
    // std::string orders by unsigned bytes, so the non-ASCII key sorts last, and List must use the
    // same order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Keys(), sorted);
    for (const auto& k : keys)
        EXPECT_EQ(Settings::GetString(k), k + "|" + k);
    // Deleting "nul" must not touch the longer key that begins with the same three letters and a
    // zero byte.
    Settings::DeleteKey("nul");
    Reopen();
    EXPECT_EQ(Settings::GetString(std::string("nul\0inside", 10)),
              std::string("nul\0inside", 10) + "|" + std::string("nul\0inside", 10));
    EXPECT_FALSE(Settings::HasKey("nul"));
}

// ---- damaged, missing and locked files ----

void WriteBytes(const fs::path& p, const std::string& bytes, std::streamoff at = -1) {
    std::fstream out(p, std::ios::in | std::ios::out | std::ios::binary |
                            (at < 0 ? std::ios::trunc : std::ios::openmode{}));
    if (at >= 0) out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a file, or "" for anything else.
std::string ReadAll(const fs::path& p) {
    if (!fs::is_regular_file(p)) return "";
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Works through a connection of its own, past Settings. Opening creates the database if there is
// none, which the damage case with another layout relies on.
void Sql(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

struct Damage {
    const char* name;
    void (*apply)(const fs::path& file);
};

const Damage kDamage[] = {
    {"garbage bytes",
     [](const fs::path& f) {
         std::string junk;
         // The bytes are the same in every run: 13 first, then 7932 & 0xff = 252, and so on. The
         // largest product, 8191 * 7919, stays well inside int.
         for (int i = 0; i < 8192; i++)
             junk += static_cast<char>((i * 7919 + 13) & 0xff);
         WriteBytes(f, junk);
     }},
    {"garbage in the middle of a real store",
     [](const fs::path& f) {
         ASSERT_TRUE(Settings::Open(f));
         // The values alone come to 2000 * 40 = 80,000 bytes, enough to pass the five pages of
         // 4096 bytes asserted below.
         for (int i = 0; i < 2000; i++)
             Settings::SetString("key" + std::to_string(i), std::string(40, 'v'));
         // Closing first puts the data into the main file and frees it, so the bytes written next
         // land on finished pages.
         Settings::Close();
         ASSERT_GT(fs::file_size(f), 5 * 4096u);
         // The damage runs from byte 12388 to 15388, inside the fourth block of 4096 bytes. The
         // header at the start of the file stays intact, so a check of the header alone would not
         // notice it.
         WriteBytes(f, std::string(3000, '\xff'), 3 * 4096 + 100);
     }},
    {"a store of another layout", [](const fs::path& f) { Sql(f, "CREATE TABLE prefs(name TEXT)"); }},
    {"a folder in its place", [](const fs::path& f) { fs::create_directory(f); }},
};

TEST_F(SettingsTest, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    for (const auto& d : kDamage) {
        SCOPED_TRACE(d.name);
        Settings::Close();
        // The folder is emptied for each case, since a file moved aside by an earlier case would
        // break the count of exactly one below.
        fs::remove_all(dir);
        fs::create_directories(dir);
        d.apply(file);
        const std::string damagedBytes = ReadAll(file);

        // Counted after the damage is done, because one of the cases opens the store itself while
        // preparing its file.
        const int errors = engine::LogCount(engine::LogLevel::Error);
        EXPECT_TRUE(Settings::Open(file));
        EXPECT_GT(engine::LogCount(engine::LogLevel::Error), errors);
        EXPECT_TRUE(Settings::IsOpen());
        EXPECT_TRUE(Settings::List().empty());
        auto aside = MovedAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadAll(aside[0]) == damagedBytes) << "the file moved aside is not as it was found";

        // The new store must be a working file and not just memory, so a value has to survive a
        // reopen.
        Settings::SetInt("after", 1);
        Reopen();
        EXPECT_EQ(Settings::GetInt("after"), 1);
        // Exactly one error for the whole case: opening the damaged file logs it, and reopening
        // the fresh store adds none.
        EXPECT_EQ(engine::LogCount(engine::LogLevel::Error), errors + 1);
    }
}

TEST_F(SettingsTest, WithoutAnyUsableFileTheStoreRunsInMemory) {
    Settings::Close();
    // A regular file takes the place of the parent folder, so neither the folder nor the store
    // inside it can be created.
    std::ofstream(dir / "plain") << "not a folder";
    const int errors = engine::LogCount(engine::LogLevel::Error);
    EXPECT_FALSE(Settings::Open(dir / "plain" / "settings.db"));
    EXPECT_GT(engine::LogCount(engine::LogLevel::Error), errors);
    EXPECT_FALSE(Settings::IsOpen());
    Settings::SetInt("a", 4);
    Settings::Commit();
    EXPECT_EQ(Settings::GetInt("a"), 4);
    EXPECT_FALSE(Settings::HasPendingChanges());
}

// A file another process has locked is the player's data, not damage: it stays where it is.
TEST_F(SettingsTest, ALockedFileIsKeptAndAFailedCommitIsRetried) {
    Settings::SetInt("coins", 10);
    Settings::Close();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; SELECT * FROM prefs", nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_FALSE(Settings::Open(file));
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_EQ(Settings::GetInt("coins"), 10) << "the locked file's values are read";
    // Going back to normal mode also needs an access to the file before the lock is let go.
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode=NORMAL; SELECT * FROM prefs", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);

    ASSERT_TRUE(Settings::Open(file));
    EXPECT_EQ(Settings::GetInt("coins"), 10);

    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // Takes the write lock but still lets others read, so the store stays open and only its
    // commits fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const int errors = engine::LogCount(engine::LogLevel::Error);
    Settings::SetInt("coins", 20);
    Settings::Commit();
    EXPECT_EQ(engine::LogCount(engine::LogLevel::Error), errors + 1);
    EXPECT_TRUE(Settings::HasPendingChanges());
    Settings::Commit(); // still locked: not logged again
    EXPECT_EQ(engine::LogCount(engine::LogLevel::Error), errors + 1);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // No value is set again here; the retry has to bring its 20 from the changes kept pending.
    Settings::Commit();
    EXPECT_FALSE(Settings::HasPendingChanges());
    Reopen();
    EXPECT_EQ(Settings::GetInt("coins"), 20);
}

// A file that can be read but not written keeps the player's progress: its values are read, it is
// neither moved aside nor changed, and writes stay in memory.
struct Unwritable {
    const char* name;
    bool needsNonRoot; // permissions do not stop root
    void (*apply)(const fs::path& dir, const fs::path& file);
    // Has to reverse apply fully, because the later checks, the next case and TearDown all need
    // the file and folder usable again.
    void (*undo)(const fs::path& dir, const fs::path& file);
};

// The first two cases put a folder where SQLite wants its journal or shared-memory file, which it
// then cannot open. That works because those files are gone once the store is closed.
const Unwritable kUnwritable[] = {
    {"an unopenable -wal", false,
     [](const fs::path&, const fs::path& f) { fs::create_directory(f.string() + "-wal"); },
     [](const fs::path&, const fs::path& f) { fs::remove(f.string() + "-wal"); }},
    {"an unopenable -shm", false,
     [](const fs::path&, const fs::path& f) { fs::create_directory(f.string() + "-shm"); },
     [](const fs::path&, const fs::path& f) { fs::remove(f.string() + "-shm"); }},
    {"a read-only file", true,
     [](const fs::path&, const fs::path& f) {
         fs::permissions(f, fs::perms::owner_read | fs::perms::group_read);
     },
     [](const fs::path&, const fs::path& f) {
         fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write);
     }},
    {"a read-only folder", true,
     [](const fs::path& d, const fs::path&) {
         // Read and execute still allow the store to be found and opened, but without write
         // permission no journal file can be created beside it.
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
     },
     [](const fs::path& d, const fs::path&) { fs::permissions(d, fs::perms::owner_all); }},
};

TEST_F(SettingsTest, AFileThatCannotBeWrittenIsReadAndKept) {
    for (const auto& u : kUnwritable) {
        SCOPED_TRACE(u.name);
        if (u.needsNonRoot && geteuid() == 0) continue;
        Settings::Close();
        fs::remove_all(dir);
        ASSERT_TRUE(Settings::Open(file));
        Settings::SetInt("coins", 10);
        Settings::SetString("name", "wheel");
        Settings::Close();
        // Taken while the store is closed and before the obstacle is set up, as the reference for
        // the byte comparison after undo.
        const std::string bytes = ReadAll(file);
        u.apply(dir, file);

        const int errors = engine::LogCount(engine::LogLevel::Error);
        EXPECT_FALSE(Settings::Open(file));
        EXPECT_GT(engine::LogCount(engine::LogLevel::Error), errors);
        EXPECT_FALSE(Settings::IsOpen());
        EXPECT_EQ(Settings::GetInt("coins"), 10);
        EXPECT_EQ(Settings::GetString("name"), "wheel");
        Settings::SetInt("coins", 11);
        Settings::Commit();
        EXPECT_EQ(Settings::GetInt("coins"), 11);
        Settings::Close();

        u.undo(dir, file);
        EXPECT_TRUE(MovedAside().empty());
        EXPECT_TRUE(ReadAll(file) == bytes) << "the file was changed";
        ASSERT_TRUE(Settings::Open(file));
        // The 11 was set while the file could not be written, so it lived in memory only and the
        // file still gives 10.
        EXPECT_EQ(Settings::GetInt("coins"), 10);
    }
}

// A disk that fills up mid-commit: an error, the file keeps the last committed frame, the changes stay
// pending and go in once there is room again.
TEST_F(SettingsTest, AFullDiskKeepsTheLastCommittedFrame) {
    Settings::SetInt("coins", 10);
    Settings::Commit();
    Settings::SetInt("coins", 11);
    Settings::SetString("big", std::string(256 * 1024, 'b'));

    // Writing past the file size limit raises this signal, which ends the process by default. Once
    // it is ignored, the write fails with an error that SQLite can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit full = old;
    // The 256 KB string cannot fit into a file of 64 KB. Only the soft limit is lowered, so the
    // old value can be set again afterwards.
    full.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const int errors = engine::LogCount(engine::LogLevel::Error);
    Settings::Commit();
    // The limit holds for the whole process, so the result is kept in a variable and the limit
    // lifted before anything is checked or another file written.
    const bool pending = Settings::HasPendingChanges();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(engine::LogCount(engine::LogLevel::Error), errors + 1);
    EXPECT_TRUE(pending);

    // A second connection shows what the file holds; the store itself would answer 11 from memory.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT ivalue FROM prefs WHERE key = 'coins'", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 10);
    sqlite3_finalize(st);
    sqlite3_close(other);

    Settings::Commit();
    EXPECT_FALSE(Settings::HasPendingChanges());
    Reopen();
    EXPECT_EQ(Settings::GetInt("coins"), 11);
    EXPECT_EQ(Settings::GetString("big").size(), 256u * 1024);
}

// A disk with 1 MB free, then none: the journal stays small and keeps its room, so ordinary frames are
// saved even once another writer has taken every byte left; a frame larger than that room waits, and
// goes in as soon as space returns.
TEST_F(SettingsTest, ANearlyFullDiskKeepsSavingAndResumesWhenSpaceReturns) {
    Settings::SetString("pad", std::string(6000, 'p')); // about the size of a player's store
    Settings::Commit();
    const fs::path wal = file.string() + "-wal";
    // The hook sits in SQLite's shared call table, so it also governs the files the store already
    // has open. It is removed when the test body ends, before TearDown closes the store.
    DiskQuota disk(dir, DiskQuota::Used(dir) + 1'000'000);
    std::uintmax_t largestWal = 0;
    auto frames = [&](int from, int count) {
        for (int frame = from; frame < from + count; ++frame) {
            // Both values differ from the frame before, so no commit is empty.
            Settings::SetInt("money", frame);
            Settings::SetString("income_time", std::to_string(638000000000000000LL + frame));
            Settings::Commit();
            ASSERT_FALSE(Settings::HasPendingChanges()) << "frame " << frame << " was not saved";
            // On an error file_size returns the largest uintmax_t, so a missing journal file also
            // fails the size check below.
            std::error_code ec;
            largestWal = std::max<std::uintmax_t>(largestWal, fs::file_size(wal, ec));
        }
    };
    frames(0, 3000);
    EXPECT_LE(largestWal, 256u * 1024);

    // The capacity now equals what is in use, so a single byte of growth is refused and the next
    // 300 frames must fit into space the files already own.
    disk.SetCapacity(DiskQuota::Used(dir)); // another writer fills the disk
    frames(3000, 300);
    EXPECT_EQ(Settings::GetInt("money"), 3299);

    const int errors = engine::LogCount(engine::LogLevel::Error);
    // At 512 KB the string is twice the journal limit checked above, so this commit has to grow a
    // file and is refused.
    Settings::SetString("big", std::string(512 * 1024, 'b'));
    Settings::Commit();
    Settings::Commit();
    EXPECT_TRUE(Settings::HasPendingChanges());
    EXPECT_EQ(engine::LogCount(engine::LogLevel::Error), errors + 1) << "one error for the run of failures";
    // Shows that the failed commits came from the quota and not from some other error.
    EXPECT_GT(disk.refused(), 0);

    disk.SetCapacity(DiskQuota::Used(dir) + 4'000'000); // space returns
    Settings::Commit();
    EXPECT_FALSE(Settings::HasPendingChanges());
    frames(3300, 10);
    Reopen();
    EXPECT_EQ(Settings::GetInt("money"), 3309);
    EXPECT_EQ(Settings::GetString("big").size(), 512u * 1024);
}

// A launch on a disk without a byte free: the values are read, the session runs in memory, and once
// space returns everything it changed is saved.
TEST_F(SettingsTest, ALaunchOnAFullDiskSavesOnceSpaceReturns) {
    Settings::SetInt("coins", 10);
    Settings::SetInt("gone", 1);
    Settings::Close(); // the journal files go with the last connection
    // Only the closed database counts as used here, so the journal files that Open needs cannot
    // get a single byte.
    DiskQuota disk(dir, DiskQuota::Used(dir));
    const int errors = engine::LogCount(engine::LogLevel::Error);
    EXPECT_FALSE(Settings::Open(file));
    EXPECT_EQ(engine::LogCount(engine::LogLevel::Error), errors + 1);
    EXPECT_EQ(Settings::GetInt("coins"), 10);
    Settings::SetInt("coins", 11);
    Settings::SetString("name", "wheel");
    Settings::DeleteKey("gone");
    for (int frame = 0; frame < 1000; ++frame)
        Settings::Commit();
    EXPECT_FALSE(Settings::IsOpen());

    disk.SetCapacity(DiskQuota::Used(dir) + 1'000'000);
    // The store comes back through Commit, with no call to Open. Up to 1000 commits are allowed
    // for that, and the loop stops at the first one that succeeds.
    for (int frame = 0; frame < 1000 && !Settings::IsOpen(); ++frame)
        Settings::Commit();
    EXPECT_TRUE(Settings::IsOpen());
    // Unlike an explicit Open, this return keeps the session's values: 11 wins over the 10 in the
    // file, and the reopen below proves that it was saved, along with the deletion of "gone".
    EXPECT_EQ(Settings::GetInt("coins"), 11);
    Reopen();
    EXPECT_EQ(Settings::GetInt("coins"), 11);
    EXPECT_EQ(Settings::GetString("name"), "wheel");
    EXPECT_FALSE(Settings::HasKey("gone"));
}

} // namespace
