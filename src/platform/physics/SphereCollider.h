#pragma once
// A sphere collider of `radius` (default 0.5) around center(); world radius = radius x the largest
// |world scale| component. See Collider for membership and contacts.
#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    Dims ComputeDims(const Vec3& absScale) const override;

private:
    float radius_ = 0.5f;
};

} // namespace engine
