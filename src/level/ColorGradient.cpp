/*
 * Finds the first key at or after t and blends from the key before it.
 */
#include "level/ColorGradient.h"

engine::Color ColorGradient::Evaluate(float t) const {
    if (keys.empty()) return engine::Color::White();
    if (t <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, c1] = keys[i];
        if (t <= t1) {
            const auto& [t0, c0] = keys[i - 1];
            const float span = t1 - t0;
            // With sorted keys, t 0.3 between 0.2 and 0.6 gives a quarter.
            return span > 0 ? engine::Lerp(c0, c1, (t - t0) / span) : c1;
        }
    }
    return keys.back().second;
}
