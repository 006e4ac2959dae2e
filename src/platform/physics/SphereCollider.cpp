/*
 * Keeps a non-negative radius and turns it into world dimensions from the scale it is given.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) {
        LogError("SphereCollider on " + object().name + ": radius must be finite; keeping the old one");
        return;
    }
    // The sign is dropped: -2 is kept as 2.
    radius_ = std::abs(radius);
    MarkShapeDirty();
}

Collider::Dims SphereCollider::ComputeDims(const Vec3& absScale) const {
    Dims d;
    d.kind = Dims::Sphere;
    // Radius 0.5 at scale (1, 3, 2) gives 1.5, since a sphere cannot stretch along one axis.
    d.radius = radius_ * std::max({absScale.x, absScale.y, absScale.z});
    d.half = Vec3(d.radius);
    return d;
}

} // namespace engine
