#include "game/Money.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/engine/Saturating.h"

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
    if (first != last && *first == '+') ++first;
    // Digits only, with an optional sign, fraction and exponent: no "inf", "nan" or hexadecimal.
    if (first == last || !std::all_of(first, last, [](char c) {
            return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        }))
        return std::nullopt;
    double value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ptr != last) return std::nullopt;
    // Beyond the doubles themselves: next to nothing with a negative exponent, else an end of the range.
    if (ec == std::errc::result_out_of_range) {
        const std::string_view text(first, static_cast<size_t>(last - first));
        if (text.find("e-") != text.npos || text.find("E-") != text.npos) return 0;
        return *first == '-' ? INT_MIN : INT_MAX;
    }
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return engine::SaturatingInt(value);
}
