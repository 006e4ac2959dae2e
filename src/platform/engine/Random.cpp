/*
 * Draws numbers from one shared generator with a fixed starting seed, so a run that never calls
 * Seed repeats the same sequence.
 */
#include "platform/engine/Random.h"

namespace engine {
namespace {
SplitMix64& Source() {
    static SplitMix64 source(0x5EEDu);
    return source;
}
} // namespace

int SplitMix64::Below(int n) {
    if (n <= 0) return 0;
    const std::uint64_t range = static_cast<std::uint64_t>(n);
    // The largest multiple of n that fits; draws from it upwards are repeated, as they would
    // favour small remainders. For n = 10 it ends in 610, and the top six values are redrawn.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t x;
    do {
        x = Next();
    } while (x >= limit);
    return static_cast<int>(x % range);
}

void Random::Seed(std::uint64_t seed) {
    Source() = SplitMix64(seed);
}
std::uint64_t Random::NextBits() {
    return Source().Next();
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const long long span = static_cast<long long>(b) - a;
    if (span > 0x7FFFFFFF) return a + static_cast<int>(Source().Next() % static_cast<std::uint64_t>(span));
    return a + Source().Below(static_cast<int>(span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 both reachable.
    return static_cast<float>(Source().Next() >> 40) / 16777215.0f;
}

float Random::Range(float a, float b) {
    return a + (b - a) * Value();
}

} // namespace engine
