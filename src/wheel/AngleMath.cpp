/*
 * Gets the angle from the arc cosine of the normalised dot product, clamped because rounding past
 * 1 would give NaN.
 */
#include "wheel/AngleMath.h"

#include <cmath>

float AngleMath::Angle(const engine::Vec3& from, const engine::Vec3& to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    const float c = engine::Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}
