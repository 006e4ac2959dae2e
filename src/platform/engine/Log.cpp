/*
 * Sends each message to stderr, to a file once one is set, and to the listeners, counting it by
 * level. The short entry points all go through LogAt, which counts and writes under one mutex and
 * calls the listeners after releasing it. Settings, listeners and counts share that mutex, so they
 * may change while other threads log.
 */
#include "platform/engine/Log.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    LogLevel stderrLevel = LogLevel::Info;
    std::map<int, LogListener> listeners;
    int nextToken = 1;
    int counts[3] = {0, 0, 0};
};

LogState& State() {
    static LogState* state = new LogState(); // never destroyed: logging may happen during exit
    return *state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    default:
        return "";
    }
}

} // namespace

void LogAt(LogLevel level, const std::string& message) {
    auto& s = State();
    std::map<int, LogListener> listeners;
    {
        std::lock_guard lock(s.mutex);
        s.counts[static_cast<int>(level)]++;
        if (level >= s.stderrLevel) std::fprintf(stderr, "%s%s\n", Prefix(level), message.c_str());
        if (s.file.is_open()) {
            s.file << Prefix(level) << message << '\n';
            // Flushed line by line, so that what was logged before a crash is already out of the
            // stream's buffer.
            s.file.flush();
        }
        // Copied so that the calls below run without the mutex: it is not recursive, and a
        // listener that logs or removes itself would otherwise deadlock.
        listeners = s.listeners;
    }
    for (auto& [token, fn] : listeners)
        fn(level, message);
}

void Log(const std::string& message) {
    LogAt(LogLevel::Info, message);
}
void LogWarning(const std::string& message) {
    LogAt(LogLevel::Warning, message);
}
void LogError(const std::string& message) {
    LogAt(LogLevel::Error, message);
}

void SetLogFile(const std::filesystem::path& file) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Closed first, since the file about to be moved may be the one open now.
    s.file.close();
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && std::filesystem::file_size(file, ec) > (1u << 20)) {
        std::filesystem::rename(file, file.string() + ".1", ec);
    }
    s.file.open(file, std::ios::app);
    if (!s.file.is_open()) std::fprintf(stderr, "warning: cannot open log file %s\n", file.c_str());
}

void SetLogStderrLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = level;
}

int AddLogListener(LogListener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int token = s.nextToken++;
    s.listeners[token] = std::move(listener);
    return token;
}

void RemoveLogListener(int token) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(token);
}

int LogCount(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.counts[static_cast<int>(level)];
}

std::string FloatText(float v) {
    char buf[32];
    // to_chars writes no terminating null, so r.ptr marks the end: 0.1f gives three characters.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace engine
