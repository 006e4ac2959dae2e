#pragma once
// What a component learns about a physics contact (see Component::OnContactBegin/End).
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {

class SceneObject;
class Collider;

struct ContactPoint {
    Vec3 point;
    Vec3 normal;      // pointing from the other collider toward this one
    float separation; // negative while penetrating
};

struct Contact {
    // The other side: the object of the other body (or of the other static collider).
    Ref<SceneObject> other;
    // The colliders involved (may be dead by the time a stored Contact is read).
    Ref<Collider> otherCollider;
    Ref<Collider> thisCollider;
    std::vector<ContactPoint> points; // empty for a contact end
    Vec3 relativeVelocity{0};

    SceneObject& gameObject() const { return *other; }
};

} // namespace engine
