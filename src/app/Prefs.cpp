/*
 * Runs one command against the settings store and turns its outcome into an exit code: 0 when
 * done, 1 when the folder, lock, store or key fails, 2 for a usage error. The command word and
 * argument count are checked first, so a malformed call touches neither folder nor store. The
 * order then is folder, lock, store, command, close. The type and value of a set are checked with
 * the store already open, so those error paths close it themselves.
 */
#include "app/Prefs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/Options.h"
#include "platform/engine/Log.h"
#include "platform/storage/DataFolderLock.h"
#include "platform/storage/Settings.h"

namespace app {
namespace {

// Nine significant digits are enough to tell any two 32-bit floats apart, so 0.1f shows as
// 0.100000001.
std::string Show(const engine::Settings::Entry& e) {
    char buf[64];
    switch (e.type) {
    case engine::Settings::Type::Int:
        return "int " + std::to_string(e.intValue);
    case engine::Settings::Type::Float:
        std::snprintf(buf, sizeof buf, "%.9g", e.floatValue);
        return std::string("float ") + buf;
    case engine::Settings::Type::String:
        return "string " + e.stringValue;
    }
    return "";
}

int UsageError(const std::string& why) {
    std::fprintf(stderr, "peoplewheel prefs: %s\n%s", why.c_str(), Usage());
    return 2;
}

} // namespace

// The list must hold at least the command word, as a[0] is read unchecked.
int RunPrefs(const std::string& dataDir, const std::vector<std::string>& a) {
    const std::string& cmd = a[0];
    // The count includes the command word itself, so set needs 4: set, key, type, value. 0 marks
    // an unknown command.
    const size_t want = cmd == "list" ? 1 : cmd == "get" || cmd == "delete" ? 2 : cmd == "set" ? 4 : 0;
    if (want == 0) return UsageError("unknown command '" + cmd + "'");
    if (a.size() != want) return UsageError(cmd + ": wrong number of arguments");

    engine::SetLogStderrLevel(engine::LogLevel::Warning);
    // Only a command that writes takes the data folder's lock, so reading works while a game runs.
    const bool writes = cmd == "set" || cmd == "delete";
    std::string why;
    if (!UsableDataDir(dataDir, why)) {
        std::fprintf(stderr, "peoplewheel prefs: %s\n", why.c_str());
        return 1;
    }
    // A lock that cannot be taken is refused like a busy one.
    engine::DataFolderLock lock;
    // For list and get the short circuit skips Acquire. The lock object lives until the function
    // returns, so a write is still covered while the store closes.
    if (writes && lock.Acquire(dataDir, why) != engine::DataFolderLock::Result::Held) {
        std::fprintf(stderr, "peoplewheel prefs: %s; nothing was changed\n", why.c_str());
        return 1;
    }
    engine::Settings::Open(std::filesystem::path(dataDir) / "settings.db");
    // Only writing insists on an open store; list and get go on to the lookup.
    if (writes && !engine::Settings::IsOpen()) {
        std::fprintf(stderr, "peoplewheel prefs: the settings in %s cannot be saved; nothing was changed\n",
                     dataDir.c_str());
        engine::Settings::Close();
        return 1;
    }
    int rc = 0;
    if (cmd == "list") {
        for (auto& e : engine::Settings::List())
            std::printf("%s\t%s\n", e.key.c_str(), Show(e).c_str());
    } else if (cmd == "get") {
        if (auto e = engine::Settings::Find(a[1]))
            std::printf("%s\n", Show(*e).c_str());
        else {
            std::fprintf(stderr, "peoplewheel prefs: no key '%s'\n", a[1].c_str());
            rc = 1;
        }
    } else if (cmd == "delete") {
        engine::Settings::DeleteKey(a[1]);
    } else {
        const std::string &key = a[1], &type = a[2], &value = a[3];
        if (type == "int") {
            long long v = 0;
            // The bounds make the cast to int below lossless: 2147483647 passes, 2147483648 is
            // refused.
            if (!ParseDecimal(value, INT32_MIN, INT32_MAX, v)) {
                engine::Settings::Close();
                return UsageError("'" + value + "' is not a 32-bit whole number in plain decimal");
            }
            engine::Settings::SetInt(key, static_cast<int>(v));
        } else if (type == "float") {
            float v = 0;
            if (!ParseDecimalFloat(value, v)) {
                engine::Settings::Close();
                return UsageError("'" + value + "' is not a finite number in plain decimal");
            }
            engine::Settings::SetFloat(key, v);
        } else if (type == "string") {
            engine::Settings::SetString(key, value);
        } else {
            engine::Settings::Close();
            return UsageError("type must be int, float or string");
        }
    }
    engine::Settings::Close();
    return rc;
}

} // namespace app
