#pragma once
// How amounts of money are written on labels and read back from them.
#include <optional>
#include <string>

class Money {
public:
    // A whole amount in plain decimal; a fractional one with its shortest decimal form.
    static std::string Format(double amount);
    // `prefix` followed by `text` ("+" and an amount, "x" and a multiplier).
    static std::string Prefixed(const char* prefix, const std::string& text);
    // The amount a label holds: an optional leading "+", then a number as Format writes it (decimal
    // digits, or the shortest form of a large or fractional amount), its fraction dropped and held to
    // the int range (an amount beyond it reads as the int's end). Nothing for any other text.
    static std::optional<int> Parse(const std::string& label);
};
