#pragma once
// Collider: the base of the shapes physics knows an object by (BoxCollider, SphereCollider,
// CapsuleCollider, CylinderCollider).
//
// Membership. A collider belongs to the nearest enabled RigidBody on its own object or an ancestor and
// is then part of that body's shape, placed where its object is relative to the body's object. A
// collider with no such body is static: it stays where its object is and pushes bodies without moving.
// Membership follows re-parenting and bodies being added, enabled, disabled or removed.
//
// World. A collider is in the physics world while it is enabled, its object is active and (when it
// belongs to a body) the body is in the world. Disabling it, deactivating its object or destroying it
// takes it out; the contacts it had end at the next physics step.
//
// Transform. Before every physics step (and query) the collider follows its object's world position,
// rotation and scale, a changed ancestor included. Size fields are in the object's local units and are
// multiplied by the object's world scale. A negative, zero or non-finite scale is logged once: negative
// counts as its absolute value, zero gives the smallest size (1 mm), non-finite counts as 1; so a
// degenerate collider never breaks the world.
//
// Triggers. A trigger collider does not push. Triggers pair only with the solid colliders of bodies
// (never with static colliders, never with other triggers): when a body's collider first overlaps a
// trigger, OnTriggerBegin(trigger) reaches the components of the body's object (and of that collider's
// object if different) and OnTriggerBegin(body's collider) the components of the trigger's object (and
// of its body's object, for a trigger on a body). Once per entry: it fires again only after the two
// have been apart for PhysicsWorld::kContactEndDelaySteps steps.
//
// Layer. The object's `layer` (0..31) when the collider joins the world, and at every step after a
// change, decides with PhysicsWorld's layer table whether two colliders may touch. A collider on a body
// uses the layer of the body's object.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/physics/PhysicsMaterial.h"

namespace engine {

class RigidBody;
namespace physics_detail {
struct ColliderState;
struct Access;
} // namespace physics_detail

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    // Changing it takes the collider out of the world and back in (its contacts end).
    void SetTrigger(bool trigger);

    // The material of this collider, or nullptr for PhysicsMaterial::Default(). Setting or clearing it
    // acts from the next physics step's contact points on.
    const PhysicsMaterialRef& material() const { return material_; }
    void SetMaterial(PhysicsMaterialRef material) { material_ = std::move(material); }

    // Offset of the shape's centre from the object's origin, in the object's local units.
    const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& center);

    // A static collider marked still is one its owner promises not to move, resize or move to another
    // layer while the mark stands: the physics step then skips looking at it for changes (so a long
    // track far from the wheel costs nothing per step). Colliders on bodies are checked regardless.
    // While the mark stands, the collider also stays in the world, where it lies, when its object is
    // put to sleep (deactivated), until the object wakes, the mark is lifted, or the collider is
    // disabled or destroyed: taking it out and back in would change the order in which the physics
    // finds contacts. Its object, being asleep, gets no contact events.
    void SetStill(bool still);
    bool IsStill() const;
    // Far while asleep: the owner of a still collider promises too that nothing will come near it
    // while its object sleeps. Asleep, it then leaves the physics broadphase altogether (touching
    // nothing, costing the step nothing: a long level's far track does not make every step dearer)
    // and comes back, where it lay, when its object wakes or this mark is lifted. It keeps its place
    // in the world otherwise (IsInWorld, IsParked). Only the order in which the physics finds
    // contacts changes with it.
    void SetFarWhileAsleep(bool far);
    bool IsFarWhileAsleep() const;
    // Kept in the world while its object sleeps (see SetStill).
    bool IsParked() const;

    // The body this collider is part of, or nullptr while it is static or out of the world.
    RigidBody* attachedBody() const;
    bool IsInWorld() const;

    void OnEnable() final;
    void OnDisable() final;
    void OnEnabledChanged(bool enabled) final;

    // The shape's size in world units as of the last physics step (or query), for tools and tests.
    struct Dims {
        enum Kind { Box, Sphere, Capsule, Cylinder } kind = Box;
        int axis = 1;     // capsule and cylinder: 0 = x, 1 = y, 2 = z
        Vec3 half{0.5f};  // box: half extents; capsule/cylinder: radius on the two other axes and the
                          // half length of the straight part (capsule) or half width (cylinder) on `axis`
        float radius = 0; // sphere, capsule, cylinder
        bool operator==(const Dims&) const = default;
    };
    Dims worldDims() const;

protected:
    Collider();
    // The world size of this shape for an object of world scale `absScale` (each component > 0).
    virtual Dims ComputeDims(const Vec3& absScale) const = 0;
    // A size field changed: the shape is rebuilt before the next step or query.
    void MarkShapeDirty();

private:
    friend struct physics_detail::Access;
    std::unique_ptr<physics_detail::ColliderState> state_;
    PhysicsMaterialRef material_;
    Vec3 center_{0.0f};
    bool isTrigger_ = false;
};

} // namespace engine
