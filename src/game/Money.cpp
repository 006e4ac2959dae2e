/*
 * Converts amounts to label text and label text back to whole numbers; Format gives "0" for
 * infinities and NaN, while Parse gives no value unless everything after an optional plus is one
 * number.
 */
#include "game/Money.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

std::string Money::Format(double amount) {
    if (!std::isfinite(amount)) return "0";
    // The bound keeps the cast within long long, whose maximum is about 9.22e18.
    if (amount == std::trunc(amount) && std::abs(amount) < 9.0e18)
        return std::to_string(static_cast<long long>(amount));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", amount);
    return buf;
}

std::string Money::Prefixed(const char* prefix, const std::string& text) {
    // Appended rather than prefix + text: GCC 12 warns (-Wrestrict) on that form in Release.
    std::string out = prefix;
    out += text;
    return out;
}

std::optional<int> Money::Parse(const std::string& label) {
    const char* first = label.data();
    const char* last = first + label.size();
    // from_chars takes a minus sign but no plus, so "+25" is read from its second character.
    if (first != last && *first == '+') ++first;
    int value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    return value;
}
