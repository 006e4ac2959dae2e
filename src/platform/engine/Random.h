#pragma once
// The engine's random source: one seedable generator for the whole game.
#include <cstdint>

namespace engine {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // A whole number from a to b - 1 (a when b <= a).
    static int Range(int a, int b);
    // A float from a to b, both included.
    static float Range(float a, float b);
    // A float from 0 to 1, both included.
    static float Value();
    static std::uint64_t NextBits();
};

// A small self-contained generator (splitmix64), for code that must not disturb the engine's source.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : s_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 without bias (0 for n <= 0).
    int Below(int n);

private:
    std::uint64_t s_;
};

} // namespace engine
