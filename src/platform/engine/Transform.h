#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
// Euler angles (degrees) mean: about z, then x, then y. Getters return each angle in [0, 360).
// A transform remembers the Euler angles it was last given (local or world) and returns them,
// normalised, for as long as its rotation has not been changed another way; so stepping an angle by
// 0.5 degrees and reading it back gives exact values.
// World axes: z forward along the track, y up, x sideways (+x on the player's right).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // The first child (at any depth when `recursive`) with that name, or nullptr.
    Transform* Find(const std::string& name, bool recursive = false) const;
    bool IsChildOf(const Transform& ancestor) const;

    // keepWorld: the world position, rotation and (as far as possible) scale stay as they were.
    void SetParent(Transform* parent, bool keepWorld = true);

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    // Rises whenever this transform's local values or its parent change: equal stamps, equal values.
    std::uint64_t changeStamp() const { return changed_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Touch();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& worldPosition);
    void SetRotation(const Quat& worldRotation);

    Vec3 localEulerAngles() const;
    Vec3 eulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);
    void SetEulerAngles(const Vec3& degrees);

    // Turns by Euler angles about the object's own axes (self) or the world axes.
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void Rotate(const Vec3& axis, float degrees, bool worldSpace = false);
    // Points local +z at the target, local y as close to worldUp as possible.
    void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
    void LookAt(const Transform& target, const Vec3& worldUp = Vec3(0, 1, 0)) {
        LookAt(target.position(), worldUp);
    }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

    Mat4 localMatrix() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }

    // Watched transforms (the physics world's static colliders and their ancestors): every later
    // change of one of them (local values or parent) is counted in one running total, so a pass over
    // them that finds the total as it left it knows that none has changed since, without reading any.
    void Watch(bool on = true) const { watched_ = on; }
    static std::uint64_t watchedChanges() { return watchedChanges_; }

    // A hint for a walk over many transforms: starts fetching what a check of this transform reads
    // (its change stamp, parent, local values and children) a few entries ahead of the walk.
    void PrefetchFrameData() const {
        __builtin_prefetch(&changed_);
        __builtin_prefetch(&children_);
    }

private:
    friend class SceneObject;
    void Detach();
    // Caches. Every change of a transform's local values or of its parent takes a new stamp from one
    // clock; a cached world value is good while no transform from this one up to the root has a stamp
    // as new as the cache's. The cached values are the very ones the full computation gives, bit for
    // bit (the world matrix is still multiplied from the root down to this transform, as always).
    void Touch() {
        changed_ = ++clock_;
        localValid_ = false;
        watchedChanges_ += watched_;
    }
    bool UnchangedSince(std::uint64_t at) const {
        for (const Transform* t = this; t; t = t->parent_)
            if (t->changed_ >= at) return false;
        return true;
    }
    static inline std::uint64_t clock_ = 0;
    static inline std::uint64_t watchedChanges_ = 0;
    mutable std::uint64_t worldAt_ = 0, rotationAt_ = 0, inverseAt_ = 0;
    mutable Mat4 local_{1.0f};
    mutable Mat4 world_{1.0f};
    mutable Mat4 inverse_{1.0f}; // of world_: setting a child's world position inverts it
    mutable Quat rotation_{1, 0, 0, 0};
    SceneObject* owner_;
    // The Euler angles last given, with the rotation they produced, so a later change made another
    // way (which gives a different rotation) makes the getters compute the angles again.
    struct RememberedEuler {
        Vec3 euler;
        Quat rotation;
        bool world;
    };
    std::optional<RememberedEuler> remembered_;
    // What a frame's walks read (the change stamp and the parent up a chain, the local values, the
    // children), side by side at the end, just before the owning object's own flags: a walk over
    // many objects then touches one or two cache lines of each, not four.
    std::uint64_t changed_ = ++clock_;
    Transform* parent_ = nullptr;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable bool localValid_ = false;
    mutable bool watched_ = false;
    std::vector<Transform*> children_;
};

} // namespace engine
