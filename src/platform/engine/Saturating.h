#pragma once
// Whole-number arithmetic for money and counters that stops at the ends of the int range instead of
// wrapping into negative money or undefined behaviour.
#include <climits>
#include <cmath>

namespace engine {

constexpr int ClampToInt(long long v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// a + b, clamped to the int range.
constexpr int SaturatingAdd(int a, long long b) {
    constexpr long long kSpan = 1LL << 40; // beyond the int range either way, far from overflowing
    b = b > kSpan ? kSpan : b < -kSpan ? -kSpan : b;
    return ClampToInt(static_cast<long long>(a) + b);
}

// A float as an int: truncated toward zero and clamped to the range; NaN gives 0.
inline int SaturatingInt(double f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0) return INT_MAX;
    if (f <= -2147483648.0) return INT_MIN;
    return static_cast<int>(f);
}

} // namespace engine
