#pragma once
// The calendar time (UTC) the game reads: the offline income's moments of leaving and return, the legacy
// A/B grouping's second. Headless, in the window and in tests it is the system clock; a recording notes
// every reading and a replay gives the recorded ones back, in order (platform/replay).
#include <functional>

namespace engine {

class WallClock {
public:
    // Nanoseconds since 1970-01-01 00:00:00 UTC.
    static long long NowNanos();
    // The system clock's reading, whatever source is set.
    static long long SystemNanos();
    // Where readings come from; nullptr: the system clock. Main thread.
    static void SetSource(std::function<long long()> source);
};

} // namespace engine
