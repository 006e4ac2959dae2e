/*
 * Holds the local radius and width of a cylinder along x and turns them into world sizes. The
 * setters store a value and mark the shape dirty; ComputeDims does the scaling when the physics
 * layer next looks at the shape.
 */
#include "platform/physics/CylinderCollider.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {

void CylinderCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) {
        LogError("CylinderCollider on " + object().name + ": radius must be finite; keeping the old one");
        return;
    }
    radius_ = std::abs(radius);
    MarkShapeDirty();
}

void CylinderCollider::SetWidth(float width) {
    if (!std::isfinite(width)) {
        LogError("CylinderCollider on " + object().name + ": width must be finite; keeping the old one");
        return;
    }
    width_ = std::abs(width);
    MarkShapeDirty();
}

Collider::Dims CylinderCollider::ComputeDims(const Vec3& absScale) const {
    Dims d;
    d.kind = Dims::Cylinder;
    d.axis = 0;
    // A round face can't become an ellipse, so the larger scale wins: radius 0.5 at scale (1, 2,
    // 3) gives 1.5.
    d.radius = radius_ * std::max(absScale.y, absScale.z);
    d.half = Vec3(width_ * absScale.x * 0.5f, d.radius, d.radius);
    return d;
}

} // namespace engine
