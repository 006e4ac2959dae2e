#pragma once
// Private to the physics layer: Bullet's discrete world with its per-step bookkeeping walked over the
// rigid bodies only.
//
// Bullet's step walks every collision object of the world several times: to refresh the bounds of
// those awake, to save the kinematic bodies' poses, and twice for the simulation islands. In our world
// everything that is not a rigid body (static colliders, and the triggers that ride a body) is static
// or kinematic and held asleep: the step never refreshes its bounds (the physics sync places it by
// hand), has no kinematic pose to save for it, and the island passes only write the same constants
// into it again (no island, no solver slot, a full hit fraction). So those walks are done here over
// the rigid bodies alone, visited in the world's array order as Bullet visits them. Contact pairs are
// then found in the same order and every result is the same, bit for bit, while a long level's track
// costs the step nothing beyond its place in the broadphase.
//
// The one thing this relies on: no collision object other than a rigid body is ever awake. Attach
// puts every static and trigger object to sleep, and Bullet never wakes a static or kinematic object
// by itself. `OnlyBodiesAwake` checks it (the tests call it).
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::physics_detail {

class BodyDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    BodyDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                      btCollisionConfiguration* config);

    void updateAabbs() override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;

    // The world's rigid bodies in its collision-object order.
    const std::vector<btRigidBody*>& BodiesInOrder();
    // True when every awake collision object is one of the world's rigid bodies.
    bool OnlyBodiesAwake() const;

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    std::vector<btRigidBody*> ordered_;
    bool membersChanged_ = true;
};

} // namespace engine::physics_detail
