/*
 * Routes calendar readings through one replaceable function held in a static; while it is empty,
 * NowNanos falls back to SystemNanos, which reads the system clock directly and ignores the
 * source.
 */
#include "platform/engine/WallClock.h"

#include <chrono>

namespace engine {
namespace {
std::function<long long()>& Source() {
    static std::function<long long()> source;
    return source;
}
} // namespace

long long WallClock::SystemNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long WallClock::NowNanos() {
    return Source() ? Source()() : SystemNanos();
}

void WallClock::SetSource(std::function<long long()> source) {
    Source() = std::move(source);
}

} // namespace engine
