#pragma once
// A cylinder collider whose axis is the object's local x (the wheel's): `radius` of its round faces
// (default 0.5) and `width` along x (default 1). World radius = radius x the larger |world scale| of y
// and z; world width = width x |world scale x|. See Collider for membership and contacts.
#include "platform/physics/Collider.h"

namespace engine {

class CylinderCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float width() const { return width_; }
    void SetWidth(float width);

protected:
    Dims ComputeDims(const Vec3& absScale) const override;

private:
    float radius_ = 0.5f;
    float width_ = 1.0f;
};

} // namespace engine
