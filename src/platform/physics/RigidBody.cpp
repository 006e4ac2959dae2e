/*
 * Holds a Bullet rigid body and its settings in one BodyState. Velocities and damping go straight
 * to the Bullet body, so a read returns them at once, while MoveTo and AddImpulse only leave a
 * request in the state for the next step. Mass, gravity and frozen axes are stored and then passed
 * on through the world's UpdateMass. Enabling and disabling register and unregister the body, but
 * the Bullet object exists from construction, so the setters work outside the world too.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

namespace {
constexpr float kPlaceholderRadius = 0.05f;

// On false the callers return before touching the state, so the old value stays; `what` completes
// the message.
bool CheckFinite(const Vec3& v, const RigidBody& b, const char* what) {
    if (Finite(v)) return true;
    LogError(std::string("RigidBody on ") + b.object().name + ": " + what + " must be finite; ignored");
    return false;
}
} // namespace

RigidBody::RigidBody() : state_(std::make_unique<BodyState>()) {
    BodyState& s = *state_;
    // False leaves out Bullet's tree over the child shapes.
    s.compound = std::make_unique<btCompoundShape>(false);
    s.placeholder = std::make_unique<btSphereShape>(kPlaceholderRadius);
    btVector3 inertia(0, 0, 0);
    // The compound is still empty, so the first inertia comes from the placeholder sphere: 0.4 x
    // mass x 0.05 squared, which is 0.001 x mass on each axis.
    s.placeholder->calculateLocalInertia(s.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, s.compound.get(), inertia);
    info.m_linearDamping = s.drag;
    info.m_angularDamping = s.angularDrag;
    s.rb = std::make_unique<btRigidBody>(info);
    // A raw pointer back to this component, with the index as its tag; it must not outlive the
    // component.
    s.rb->setUserPointer(this);
    s.rb->setUserIndex2(kKindBody);
}

RigidBody::~RigidBody() {
    // Covers destruction while still registered; the members are destroyed after this body, so
    // state_ is still whole here.
    if (state_->registered) PhysicsWorld::Get().internal().UnregisterBody(*this);
}

void RigidBody::OnEnable() {
    PhysicsWorld::Get().internal().RegisterBody(*this);
}
void RigidBody::OnDisable() {
    PhysicsWorld::Get().internal().UnregisterBody(*this);
}

bool RigidBody::IsInWorld() const {
    return state_->registered;
}

float RigidBody::mass() const {
    return state_->mass;
}

void RigidBody::SetMass(float mass) {
    // Tested before the clamp because NaN < kMinMass is false and NaN would get past it.
    if (!std::isfinite(mass)) {
        LogError("RigidBody on " + object().name + ": mass must be finite; keeping " +
                 std::to_string(state_->mass));
        return;
    }
    if (mass < kMinMass) {
        LogWarning("RigidBody on " + object().name + ": mass " + std::to_string(mass) + " clamped to " +
                   std::to_string(kMinMass));
        mass = kMinMass;
    }
    state_->mass = mass;
    PhysicsWorld::Get().internal().UpdateMass(*this);
}

Vec3 RigidBody::velocity() const {
    return FromBt(state_->rb->getLinearVelocity());
}

void RigidBody::SetVelocity(const Vec3& v) {
    if (!CheckFinite(v, *this, "velocity")) return;
    state_->rb->setLinearVelocity(ToBt(v));
}

Vec3 RigidBody::angularVelocity() const {
    return FromBt(state_->rb->getAngularVelocity());
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
    if (!CheckFinite(w, *this, "angular velocity")) return;
    const glm::bvec3 f = state_->freeze;
    // With only y frozen, (1, 2, 3) is stored as (1, 0, 3).
    state_->rb->setAngularVelocity(btVector3(f.x ? 0 : w.x, f.y ? 0 : w.y, f.z ? 0 : w.z));
}

Vec3 RigidBody::position() const {
    // Outside the world the object's transform is the one to trust, not Bullet's.
    if (!state_->registered) return transform().position();
    return FromBt(state_->rb->getWorldTransform().getOrigin());
}

Quat RigidBody::rotation() const {
    if (!state_->registered) return transform().rotation();
    return FromBt(state_->rb->getWorldTransform().getRotation());
}

void RigidBody::MoveTo(const Vec3& p) {
    if (!CheckFinite(p, *this, "MoveTo position")) return;
    if (!InRange(p)) {
        LogError("RigidBody on " + object().name + ": MoveTo position beyond " +
                 std::to_string(kMaxCoordinate) + "; ignored");
        return;
    }
    // A separate flag, since every position in range, the origin included, is a valid target.
    state_->hasMove = true;
    state_->move = p;
}

void RigidBody::AddImpulse(const Vec3& impulse) {
    if (!CheckFinite(impulse, *this, "impulse")) return;
    // Summed without dividing by the mass: two impulses of (0, 1, 0) leave (0, 2, 0) pending.
    state_->impulse += impulse;
}

bool RigidBody::useGravity() const {
    return state_->useGravity;
}

void RigidBody::SetUseGravity(bool use) {
    state_->useGravity = use;
    PhysicsWorld::Get().internal().UpdateMass(*this);
}

void RigidBody::SetFreezeRotation(bool x, bool y, bool z) {
    state_->freeze = glm::bvec3(x, y, z);
    btVector3 w = state_->rb->getAngularVelocity();
    // Spin already present about a newly frozen axis is dropped now; unfreezing does not bring it
    // back.
    state_->rb->setAngularVelocity(btVector3(x ? 0 : w.x(), y ? 0 : w.y(), z ? 0 : w.z()));
    PhysicsWorld::Get().internal().UpdateMass(*this);
}

glm::bvec3 RigidBody::freezeRotation() const {
    return state_->freeze;
}

bool RigidBody::isKinematic() const {
    return state_->kinematic;
}

void RigidBody::SetKinematic(bool kinematic) {
    if (state_->kinematic == kinematic) return;
    state_->kinematic = kinematic;
    // Bullet fixes a body's collision filtering when it is added, so a registered body has to
    // rejoin.
    if (state_->registered) PhysicsWorld::Get().internal().RejoinBody(*this);
}

float RigidBody::drag() const {
    return state_->drag;
}

void RigidBody::SetDrag(float drag) {
    if (!std::isfinite(drag)) {
        LogError("RigidBody on " + object().name + ": drag must be finite; ignored");
        return;
    }
    // Clamped here so drag() reports the value in use: 1.5 is kept as 1. setDamping takes both
    // values, so the angular one is passed again unchanged.
    state_->drag = std::clamp(drag, 0.0f, 1.0f);
    state_->rb->setDamping(state_->drag, state_->angularDrag);
}

float RigidBody::angularDrag() const {
    return state_->angularDrag;
}

void RigidBody::SetAngularDrag(float drag) {
    if (!std::isfinite(drag)) {
        LogError("RigidBody on " + object().name + ": angular drag must be finite; ignored");
        return;
    }
    state_->angularDrag = std::clamp(drag, 0.0f, 1.0f);
    state_->rb->setDamping(state_->drag, state_->angularDrag);
}

} // namespace engine
