#pragma once
// Numbers read from the asset files with the limits the game can hold. A field outside its limits, of
// the wrong kind, or not finite throws std::runtime_error naming the field, so the file's reader logs
// it and refuses the entry instead of building something absurd or undefined.
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace content {

// A whole number in [lo, hi] (a float field must hold a whole value). A missing field gives
// `fallback`, or throws when there is none.
inline int IntField(const nlohmann::json& j, const char* key, int lo, int hi,
                    std::optional<int> fallback = std::nullopt) {
    const auto it = j.find(key);
    if (it == j.end()) {
        if (fallback) return *fallback;
        throw std::runtime_error(std::string("missing '") + key + "'");
    }
    double v = 0;
    if (it->is_number_integer() || it->is_number_unsigned() || it->is_number_float()) v = it->get<double>();
    const bool whole = it->is_number() && std::isfinite(v) && v == std::floor(v);
    if (!whole || v < lo || v > hi)
        throw std::runtime_error(std::string("'") + key + "' must be a whole number from " +
                                 std::to_string(lo) + " to " + std::to_string(hi) + ", not " + it->dump());
    return static_cast<int>(v);
}

// A finite number in [lo, hi]. A missing field gives `fallback`, or throws when there is none.
inline float FloatField(const nlohmann::json& j, const char* key, float lo, float hi,
                        std::optional<float> fallback = std::nullopt) {
    const auto it = j.find(key);
    if (it == j.end()) {
        if (fallback) return *fallback;
        throw std::runtime_error(std::string("missing '") + key + "'");
    }
    const double v = it->is_number() ? it->get<double>() : NAN;
    if (!(v >= lo && v <= hi))
        throw std::runtime_error(std::string("'") + key + "' must be a number from " + std::to_string(lo) +
                                 " to " + std::to_string(hi) + ", not " + it->dump());
    return static_cast<float>(v);
}

} // namespace content
