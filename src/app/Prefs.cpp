#include "app/Prefs.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/Options.h"
#include "platform/engine/Log.h"
#include "platform/storage/Settings.h"

namespace app {
namespace {

std::string Show(const engine::Settings::Entry& e) {
    char buf[64];
    switch (e.type) {
    case engine::Settings::Type::Int: return "int " + std::to_string(e.intValue);
    case engine::Settings::Type::Float:
        std::snprintf(buf, sizeof buf, "%.9g", e.floatValue);
        return std::string("float ") + buf;
    case engine::Settings::Type::String: return "string " + e.stringValue;
    }
    return "";
}

int UsageError(const std::string& why) {
    std::fprintf(stderr, "peoplewheel prefs: %s\n%s", why.c_str(), Usage());
    return 2;
}

} // namespace

int RunPrefs(const std::string& dataDir, const std::vector<std::string>& a) {
    const std::string& cmd = a[0];
    const size_t want = cmd == "list" ? 1 : cmd == "get" || cmd == "delete" ? 2 : cmd == "set" ? 4 : 0;
    if (want == 0) return UsageError("unknown command '" + cmd + "'");
    if (a.size() != want) return UsageError(cmd + ": wrong number of arguments");

    engine::SetLogStderrLevel(engine::LogLevel::Warning);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    engine::Settings::Open(std::filesystem::path(dataDir) / "settings.db");
    int rc = 0;
    if (cmd == "list") {
        for (auto& e : engine::Settings::List()) std::printf("%s\t%s\n", e.key.c_str(), Show(e).c_str());
    } else if (cmd == "get") {
        if (auto e = engine::Settings::Find(a[1])) std::printf("%s\n", Show(*e).c_str());
        else {
            std::fprintf(stderr, "peoplewheel prefs: no key '%s'\n", a[1].c_str());
            rc = 1;
        }
    } else if (cmd == "delete") {
        engine::Settings::DeleteKey(a[1]);
    } else {
        const std::string &key = a[1], &type = a[2], &value = a[3];
        char* end = nullptr;
        errno = 0;
        if (type == "int") {
            long long v = std::strtoll(value.c_str(), &end, 10);
            if (value.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX) {
                engine::Settings::Close();
                return UsageError("'" + value + "' is not a 32-bit whole number");
            }
            engine::Settings::SetInt(key, static_cast<int>(v));
        } else if (type == "float") {
            float v = std::strtof(value.c_str(), &end);
            if (value.empty() || *end || errno || !std::isfinite(v)) {
                engine::Settings::Close();
                return UsageError("'" + value + "' is not a finite number");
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
