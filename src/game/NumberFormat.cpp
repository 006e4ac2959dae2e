/*
 * Builds zero-padded numbers and level names, so counter 0 becomes "Level-0001".
 */
#include "game/NumberFormat.h"

#include <cstdlib>

#include "platform/engine/Saturating.h"

std::string NumberFormat::Pad(int value, int digits) {
    // Widened first because the absolute value of INT_MIN does not fit an int.
    const long long v = value;
    std::string s = std::to_string(std::llabs(v));
    if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

std::string NumberFormat::LevelName(int levelCounter) {
    return "Level-" + Pad(engine::SaturatingAdd(levelCounter, 1), 4);
}
