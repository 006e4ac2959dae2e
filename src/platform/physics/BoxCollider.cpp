/*
 * Holds a box's local edge lengths and supplies the half extents for its collision shape.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {

void BoxCollider::SetSize(const Vec3& size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z)) {
        LogError("BoxCollider on " + object().name + ": size must be finite; keeping the old size");
        return;
    }
    size_ = glm::abs(size);
    MarkShapeDirty();
}

Collider::Dims BoxCollider::ComputeDims(const Vec3& absScale) const {
    Dims d;
    d.kind = Dims::Box;
    // Size 2 at scale 3 gives a half extent of 3.
    d.half = size_ * absScale * 0.5f;
    return d;
}

} // namespace engine
