/*
 * Holds a capsule's local measurements, rejects unusable ones and works out its world dimensions.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) {
        LogError("CapsuleCollider on " + object().name + ": radius must be finite; keeping the old one");
        return;
    }
    radius_ = std::abs(radius);
    MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float height) {
    if (!std::isfinite(height)) {
        LogError("CapsuleCollider on " + object().name + ": height must be finite; keeping the old one");
        return;
    }
    height_ = std::abs(height);
    MarkShapeDirty();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        LogError("CapsuleCollider on " + object().name + ": direction must be 0, 1 or 2, not " +
                 std::to_string(axis));
        return;
    }
    direction_ = axis;
    MarkShapeDirty();
}

Collider::Dims CapsuleCollider::ComputeDims(const Vec3& absScale) const {
    Dims d;
    d.kind = Dims::Capsule;
    d.axis = direction_;
    // The two axes across the capsule: direction 1 gives 2 and 0.
    const int a = (direction_ + 1) % 3, b = (direction_ + 2) % 3;
    d.radius = radius_ * std::max(absScale[a], absScale[b]);
    // Never less than the radius, so the straight part cannot turn negative. With the defaults and
    // scale (3, 1, 1), the radius is 1.5 and the half height rises from 1 to 1.5, leaving a
    // sphere.
    const float halfHeight = std::max(height_ * absScale[direction_] * 0.5f, d.radius);
    d.half = Vec3(d.radius);
    // Along the axis, half holds only the straight part, without the round ends.
    d.half[direction_] = halfHeight - d.radius;
    return d;
}

} // namespace engine
