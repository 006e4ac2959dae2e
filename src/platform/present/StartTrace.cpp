/*
 * Keeps a list of named moments and stretches, timed in milliseconds since the process began, and
 * turns it into one line of text. A steady clock measures from the loading of this code, and an
 * offset worked out once from the kernel's figures adds the time before that. Noting and reporting
 * share the list under one mutex, so threads may do both at once.
 */
#include "platform/present/StartTrace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace present {
namespace {

using Clock = std::chrono::steady_clock;
const auto gLoadedAt = Clock::now();

struct Moment {
    // Kept as a bare pointer, so the text must live until the report is made; a string literal
    // does.
    const char* what;
    double fromMs; // < 0: a moment, not a stretch
    double atMs;
};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::vector<Moment>& Moments() {
    static std::vector<Moment> v;
    return v;
}

// The process's age when this library was loaded (read once; /proc costs a few tens of microseconds).
double StartOffsetMs() {
    static const double offset = [] {
        std::ifstream stat("/proc/self/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The command name may itself hold spaces or a ')', so fields are counted from after the
        // last one.
        const auto close = text.rfind(')');
        timespec boot{};
        if (close == std::string::npos || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return 0.0;
        // Field 22 (starttime) counts from the third field after the command name.
        std::string rest = text.substr(close + 2);
        size_t pos = 0;
        for (int field = 3; field < 22 && pos != std::string::npos; ++field)
            pos = rest.find(' ', pos + 1);
        if (pos == std::string::npos) return 0.0;
        const double ticks = std::strtod(rest.c_str() + pos + 1, nullptr);
        const double started = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
        const double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
        const double sinceLoad = std::chrono::duration<double>(Clock::now() - gLoadedAt).count();
        if (ticks <= 0 || now - sinceLoad < started) return 0.0;
        // With 100 ticks a second, a start at tick 12345 is 123.45 s after boot; if it is now
        // 123.60 s and loading was 0.05 s ago, the offset is 100 ms. The failure paths give 0,
        // which makes times count from loading.
        return (now - sinceLoad - started) * 1000.0;
    }();
    return offset;
}

} // namespace

double MsSinceStart() {
    return StartOffsetMs() + std::chrono::duration<double, std::milli>(Clock::now() - gLoadedAt).count();
}

void MarkStart(const char* what) {
    MarkStartSpan(what, -1.0);
}

void MarkStartSpan(const char* what, double sinceMs) {
    // Read before taking the lock, so a wait for it does not shift the time. Threads can therefore
    // push out of order, which is why the report sorts.
    const double at = MsSinceStart();
    std::lock_guard<std::mutex> hold(Lock());
    Moments().push_back({what, sinceMs, at});
}

std::string StartReport() {
    std::vector<Moment> moments;
    {
        std::lock_guard<std::mutex> hold(Lock());
        moments = Moments();
    }
    if (moments.empty()) return {};
    std::stable_sort(moments.begin(), moments.end(),
                     [](const Moment& a, const Moment& b) { return a.atMs < b.atMs; });
    std::string out = "start, ms after process start:";
    char buf[160];
    for (size_t i = 0; i < moments.size(); ++i) {
        const Moment& m = moments[i];
        if (m.fromMs >= 0)
            std::snprintf(buf, sizeof buf, "%s %s %.0f-%.0f", i ? "," : "", m.what, m.fromMs, m.atMs);
        else
            std::snprintf(buf, sizeof buf, "%s %s %.0f", i ? "," : "", m.what, m.atMs);
        out += buf;
    }
    return out + "\n";
}

} // namespace present
