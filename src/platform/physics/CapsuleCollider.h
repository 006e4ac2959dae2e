#pragma once
// A capsule collider: `height` is the full length tip to tip along `direction` (0 = x, 1 = y (default),
// 2 = z), `radius` that of its round ends (defaults 2 and 0.5). World radius = radius x the larger
// |world scale| of the two other axes; world height = height x |world scale| along the axis, at least
// twice the world radius. See Collider for membership and contacts.
#include "platform/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    // A value outside 0..2 is a logged error and keeps the old direction.
    void SetDirection(int axis);

protected:
    Dims ComputeDims(const Vec3& absScale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace engine
