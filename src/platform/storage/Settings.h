#pragma once
// The settings store: typed key-value pairs (32-bit int, float, string) kept in memory and mirrored in
// one SQLite file (usually settings.db in the data folder). All operations are static and belong to the
// main thread.
//
// Reads and writes act on the in-memory copy at once. Commit() writes every change made since the last
// commit in one transaction; the engine calls it at the end of each frame and at once on application
// pause, quit and scene load. A process killed at any moment therefore leaves the file as it stood at a
// frame boundary: one frame's writes are never half applied. The file uses a WAL journal with
// synchronous=NORMAL, which survives a killed process (not necessarily a power loss).
//
// Types and reads: a write replaces the key's type with the writer's type. A read of the other number
// type converts: a stored float read as an int truncates toward zero, clamps to the int range, and a NaN
// gives the default; a stored int read as a float is converted to the nearest float (exact up to 2^24).
// A number read as a string, or a string read as a number, gives the default, as does a missing key.
// Floats persist bit for bit (negative zero, infinities and NaN payloads included). Keys are arbitrary
// byte strings: quotes, unicode, the empty string and embedded NULs are all plain keys.
//
// Schema (one table, one row per key):
//   prefs(key TEXT PRIMARY KEY, type INTEGER, ivalue INTEGER, svalue TEXT) WITHOUT ROWID
//   type 0 = int    ivalue holds the value
//   type 1 = float  ivalue holds the IEEE-754 bit pattern as an unsigned 32-bit number (a REAL column
//                   would fold -0.0 into 0 and NaN into NULL)
//   type 2 = string svalue holds the bytes
// A row that does not fit this (unknown type, out-of-range number, wrong column type) is skipped on load
// with a warning; the rest of the store loads.
//
// Damage: only a file whose content SQLite rejects (not a database, corrupt, failing its integrity
// check, a prefs table of another layout) or something other than a file in its place is damaged. It is
// moved aside to "<file>.damaged-<unix time>" (its -wal beside it as "<file>.damaged-<unix time>-wal"),
// an error is logged and the store starts empty on a new file.
// A file that can be read but not written (read-only file or folder, an unopenable -wal or -shm, a
// lock held by another process, no memory or disk space) is never moved aside or changed: its values
// are read (without its journal when that cannot be opened), an error says progress cannot be saved,
// Open returns false and the store runs in memory for this session. When even reading fails the store
// starts empty in memory, the file still untouched.
// A disk with no room to open the file (its journal files cannot be made) is not the file's fault
// either: its values are read, an error is logged, the store runs in memory, and Commit() tries to open
// the file again every few hundred calls; once it opens, whatever the session changed is written.
// Failures while running (a commit the disk refuses) are logged once per run of failures; the changes
// stay pending and the next Commit() tries again. Reads never fail.
//
// Disk use stays small and steady: the write-ahead journal is folded into the file every 32 pages and
// cut back to 256 KiB after a larger frame, so it is rewritten in room it already has; a commit that
// finds the disk full folds the journal and tries once more at once.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Settings {
public:
    enum class Type { Int, Float, String };
    struct Entry {
        std::string key;
        Type type;
        int intValue;            // set when type is Int
        float floatValue;        // set when type is Float
        std::string stringValue; // set when type is String
    };

    // Opens (creating it and its folder if needed) the file and replaces the in-memory copy with its
    // keys; an open store is closed first. Damage is handled as described above. Returns false when no
    // writable file could be had; the store then works in memory only (holding what could be read) and
    // IsOpen() is false.
    static bool Open(const std::filesystem::path& file);
    // Commits and closes the file. The in-memory copy stays; later reads and writes work in memory only
    // and are not persisted (the next Open replaces them with the file's content).
    static void Close();
    static bool IsOpen();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    // Writing the value and type a key already holds is not a change.
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    // Adds `delta` to the int under `key` (read as GetInt does, 0 when missing), stopping at the ends of
    // the int range; stores and returns the sum. For money and counters.
    static int AddInt(const std::string& key, long long delta);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static std::optional<Entry> Find(const std::string& key);
    // Every entry, sorted by key (bytewise).
    static std::vector<Entry> List();

    // Writes every change since the last commit in one transaction: a set followed by a delete of the
    // same key commits as a delete, DeleteAll followed by sets commits as exactly that. Returns at once
    // when nothing changed or no file is open.
    static void Commit();
    static bool HasPendingChanges();
};

} // namespace engine
