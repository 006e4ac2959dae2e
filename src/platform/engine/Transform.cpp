/*
 * Derives world placement on demand from chains of local values, and turns world-space setters
 * back into local values. Writers change a local field and then call Touch, which takes a stamp
 * from a clock shared by all transforms; the cached world readers walk up their parents and
 * recompute when a stamp is as new as the cache's. Const getters write these caches and advance
 * the clock without locking, so they count as writes where threads are concerned.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& c = parent_->children_;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    // Removal comes before the clamp, so the index counts positions among the other siblings: of 4
    // children 3 remain, and index 9 becomes 3, the end.
    c.erase(std::find(c.begin(), c.end(), this));
    index = std::clamp(index, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + index, this);
}

// Direct children are all compared before any subtree is entered, so a direct match wins over a
// deeper one under an earlier sibling.
Transform* Transform::Find(const std::string& name, bool recursive) const {
    for (Transform* c : children_) {
        if (c->object().name == name) return c;
    }
    if (recursive) {
        for (Transform* c : children_) {
            if (Transform* t = c->Find(name, true)) return t;
        }
    }
    return nullptr;
}

// The walk starts at this transform itself, so it counts as its own child; SetParent relies on
// that to refuse a transform as its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

void Transform::Detach() {
    if (!parent_) return;
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    parent_ = nullptr;
    Touch();
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) {
        LogError("SetParent: " + object().name + " cannot become a child of its own descendant");
        return;
    }
    // World values must be read before the parent changes, since the same getters then go through
    // the new parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    owner_->ChangeParent(parent);
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // World scale 2 under a parent of scale 4 gives local 0.5. On an axis where the parent's
        // scale is almost zero, the world value is kept instead of dividing by it.
        auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        Touch();
    }
}

void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = q;
    Touch();
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return Vec3(parent_->localToWorld() * Vec4(localPosition_, 1.0f));
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    if (rotationAt_ && UnchangedSince(rotationAt_)) return rotation_;
    Quat q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_)
        q = t->localRotation_ * q;
    rotation_ = q;
    // A fresh stamp makes the cache newer than every change so far: a change at 7 and a cache at 8
    // is valid, and a later change at 9 makes it stale. Stamp 0 means never computed.
    rotationAt_ = ++clock_;
    return q;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_)
        s *= t->localScale_;
    return s;
}

void Transform::SetPosition(const Vec3& p) {
    localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)) : p;
    Touch();
}

void Transform::SetRotation(const Quat& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left; normalising
    // keeps rounding from building up.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
    Touch();
}

Vec3 Transform::localEulerAngles() const {
    if (remembered_ && !remembered_->world && remembered_->rotation == localRotation_)
        return NormalizeAngles(remembered_->euler);
    // Angles given in world space answer a local query only at the root, where both rotations are
    // the same.
    if (remembered_ && remembered_->world && remembered_->rotation == rotation() && !parent_)
        return NormalizeAngles(remembered_->euler);
    return QuatToEuler(localRotation_);
}

Vec3 Transform::eulerAngles() const {
    if (remembered_) {
        const Quat world = rotation();
        if (remembered_->world && remembered_->rotation == world) return NormalizeAngles(remembered_->euler);
        if (!remembered_->world && remembered_->rotation == localRotation_ && world == localRotation_)
            return NormalizeAngles(remembered_->euler);
    }
    return QuatToEuler(rotation());
}

void Transform::SetLocalEulerAngles(const Vec3& degrees) {
    localRotation_ = EulerToQuat(degrees);
    Touch();
    remembered_ = RememberedEuler{degrees, localRotation_, false};
}

void Transform::SetEulerAngles(const Vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
    // The rotation is read back, not taken from EulerToQuat, because going through the parent may
    // alter the last bits and eulerAngles compares exactly.
    remembered_ = RememberedEuler{degrees, rotation(), true};
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
    const Quat r = EulerToQuat(eulerDegrees);
    if (worldSpace) {
        SetRotation(glm::normalize(r * rotation()));
    } else {
        // Multiplying on the right turns about the object's own axes; the world-space branch
        // multiplies on the left.
        localRotation_ = glm::normalize(localRotation_ * r);
        Touch();
    }
}

void Transform::Rotate(const Vec3& axis, float degrees, bool worldSpace) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    const Quat r = AngleAxis(degrees, axis);
    if (worldSpace) {
        SetRotation(glm::normalize(r * rotation()));
    } else {
        localRotation_ = glm::normalize(localRotation_ * r);
        Touch();
    }
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - position();
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(LookRotation(dir, worldUp));
}

Mat4 Transform::localMatrix() const {
    if (localValid_) return local_;
    // Points are scaled, then rotated, then moved: with scale 2, no rotation and position x = 5,
    // local x = 1 lands at 7.
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    local_ = glm::scale(m, localScale_);
    localValid_ = true;
    return local_;
}

Mat4 Transform::localToWorld() const {
    if (!parent_) return localMatrix();
    if (worldAt_ && UnchangedSince(worldAt_)) return world_;
    Mat4 m = localMatrix();
    for (const Transform* t = parent_; t; t = t->parent_)
        m = t->localMatrix() * m;
    world_ = m;
    worldAt_ = ++clock_;
    return m;
}

Mat4 Transform::worldToLocal() const {
    if (inverseAt_ && UnchangedSince(inverseAt_)) return inverse_;
    inverse_ = glm::inverse(localToWorld());
    inverseAt_ = ++clock_;
    return inverse_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocal() * Vec4(world, 1.0f));
}

} // namespace engine
