#pragma once
// A box collider: `size` is the full edge length on each local axis (default 1 x 1 x 1), centred on
// center(); world size = size x |world scale| per axis. See Collider for membership and contacts.
#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    const Vec3& size() const { return size_; }
    void SetSize(const Vec3& size);

protected:
    Dims ComputeDims(const Vec3& absScale) const override;

private:
    Vec3 size_{1.0f};
};

} // namespace engine
