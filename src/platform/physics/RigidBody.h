#pragma once
// RigidBody: makes its object move under physics. Its shape is made of the colliders on its object and
// on descendants that have no nearer body (see Collider); the body's origin is its object's origin,
// which is also its centre of mass.
//
// Each physics step: FixedUpdate of every component, then the step, which first takes in what changed
// since the last one in this order: a transform set by game code teleports the body there keeping its
// velocity; then a pending MoveTo (so a MoveTo given in the same step wins over a transform set); then
// the pending impulses. It then simulates 0.02 s, writes the body's position and rotation to its
// object's transform and delivers the contacts of the step.
//
// A body is in the world while it is enabled and its object active; velocities and settings are kept
// while it is out. A body with no enabled solid collider keeps moving (gravity, velocity) but touches
// nothing; that is logged once per body.
//
// Bad input never breaks the body: a non-finite velocity, impulse, position or mass is a logged error
// and ignored, and so is a position more than a million units out; a mass <= 0 is clamped to kMinMass
// (logged). Should the simulation ever produce a non-finite or runaway state, the body goes back to
// where it was before the step, at rest (logged).
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

namespace physics_detail {
struct BodyState;
struct Access;
} // namespace physics_detail

class RigidBody : public Component {
public:
    static constexpr float kMinMass = 1e-4f;

    RigidBody();
    ~RigidBody() override;

    float mass() const;
    void SetMass(float mass);

    // World velocity in units per second. Set takes effect at once (a read returns it); impulses added
    // since the last step are not in it yet.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& velocity);
    // World angular velocity in radians per second; frozen axes stay 0.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& radiansPerSecond);

    // The body's world position and rotation now (its object's after the last step, or where a
    // teleport put it).
    Vec3 position() const;
    Quat rotation() const;

    // Moves the body to `position` at the start of the next physics step (the rotation stays, and so
    // does the velocity of a dynamic body); the last call before a step wins. A kinematic body travels
    // there during the step, pushing what is in its way.
    void MoveTo(const Vec3& position);
    // Adds `impulse` / mass to the velocity at the start of the next step (impulses of one step add up).
    // Ignored by a kinematic body.
    void AddImpulse(const Vec3& impulse);

    // Whether the world's gravity pulls this body (default true).
    bool useGravity() const;
    void SetUseGravity(bool use);

    // Freezes rotation about the world x, y and z axes (default none frozen). With all three frozen the
    // body keeps its rotation exactly.
    void SetFreezeRotation(bool x, bool y, bool z);
    glm::bvec3 freezeRotation() const;

    // A kinematic body is moved only by MoveTo and its transform, not by gravity, impulses or contacts;
    // it pushes dynamic bodies and reports contacts with them and with triggers, not with static
    // colliders.
    bool isKinematic() const;
    void SetKinematic(bool kinematic);

    // Fraction of linear / angular velocity lost per second, 0..1 (defaults 0 and 0.05).
    float drag() const;
    void SetDrag(float drag);
    float angularDrag() const;
    void SetAngularDrag(float drag);

    bool IsInWorld() const;

    void OnEnable() final;
    void OnDisable() final;

private:
    friend struct physics_detail::Access;
    std::unique_ptr<physics_detail::BodyState> state_;
};

} // namespace engine
