#pragma once
// Number formats of the game's texts and identifiers.
#include <string>

class NumberFormat {
public:
    // Decimal, zero-padded to at least `digits` digits ("0000": 1 -> 0001, 12345 -> 12345); a minus
    // sign comes before the padded digits.
    static std::string Pad(int value, int digits);
    // "Level-" + the one-based level in four digits, for a zero-based level counter.
    static std::string LevelName(int levelCounter);
};
