/*
 * Supplies the shared default surface and merges two colliders' values into one, cleaning the
 * inputs first so a NaN can't spread.
 */
#include "platform/physics/PhysicsMaterial.h"

#include <algorithm>
#include <cmath>

namespace engine {

const PhysicsMaterial& PhysicsMaterial::Default() {
    static const PhysicsMaterial m;
    return m;
}

float PhysicsMaterial::CombineValues(float x, Combine a, float y, Combine b) {
    if (!std::isfinite(x) || x < 0) x = 0;
    if (!std::isfinite(y) || y < 0) y = 0;
    // The later rule wins: 0.6 under Average and 0.5 under Multiply give 0.3.
    switch (std::max(a, b)) {
    case Combine::Average:
        return (x + y) * 0.5f;
    case Combine::Minimum:
        return std::min(x, y);
    case Combine::Multiply:
        return x * y;
    case Combine::Maximum:
        return std::max(x, y);
    }
    return (x + y) * 0.5f;
}

} // namespace engine
