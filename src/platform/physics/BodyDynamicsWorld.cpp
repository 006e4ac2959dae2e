#include "platform/physics/BodyDynamicsWorld.h"

#include <algorithm>
#include <new>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace engine::physics_detail {

namespace {

// The island passes, over the world's rigid bodies only. A static or kinematic object belongs to no
// island: before the solver it is left with no island tag, no solver slot and a full hit fraction,
// which is what it already holds.
class BodyIslandManager : public btSimulationIslandManager {
public:
    explicit BodyIslandManager(BodyDynamicsWorld& world) : world_(world) {}

    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
        int index = 0;
        for (btRigidBody* body : world_.BodiesInOrder()) {
            if (!body->isStaticOrKinematicObject()) body->setIslandTag(index++);
            body->setCompanionId(-1);
            body->setHitFraction(btScalar(1));
        }
        initUnionFind(index);
        findUnions(dispatcher, colWorld);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        for (btRigidBody* body : world_.BodiesInOrder()) {
            if (!body->isStaticOrKinematicObject()) {
                body->setIslandTag(getUnionFind().find(index));
                // Where the body stands in the world's array, for the island building that follows.
                getUnionFind().getElement(index).m_sz = body->getWorldArrayIndex();
                body->setCompanionId(-1);
                ++index;
            } else {
                body->setIslandTag(-1);
                body->setCompanionId(-2);
            }
        }
    }

private:
    BodyDynamicsWorld& world_;
};

} // namespace

BodyDynamicsWorld::BodyDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                     btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // The world owns its island manager and frees it as Bullet allocated it.
    if (m_ownsIslandManager && m_islandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    void* memory = btAlignedAlloc(sizeof(BodyIslandManager), 16);
    m_islandManager = new (memory) BodyIslandManager(*this);
    m_ownsIslandManager = true;
}

const std::vector<btRigidBody*>& BodyDynamicsWorld::BodiesInOrder() {
    if (membersChanged_) {
        membersChanged_ = false;
        ordered_.clear();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            ordered_.push_back(m_nonStaticRigidBodies[i]);
        std::sort(ordered_.begin(), ordered_.end(), [](const btRigidBody* a, const btRigidBody* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();
        });
        return ordered_;
    }
    // A removal from the world moves its last object into the gap, so a body may have moved up the
    // array. The list is then nearly in order: an insertion sort puts it right in one pass.
    for (size_t i = 1; i < ordered_.size(); ++i) {
        btRigidBody* body = ordered_[i];
        const int at = body->getWorldArrayIndex();
        size_t j = i;
        for (; j > 0 && ordered_[j - 1]->getWorldArrayIndex() > at; --j)
            ordered_[j] = ordered_[j - 1];
        ordered_[j] = body;
    }
    return ordered_;
}

bool BodyDynamicsWorld::OnlyBodiesAwake() const {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        const btCollisionObject* o = m_collisionObjects[i];
        if (const btRigidBody* body = btRigidBody::upcast(o)) {
            if (body->isStaticObject()) return false; // would be missing from the bodies walked
        } else if (!o->isStaticOrKinematicObject() || o->isActive()) {
            return false;
        }
    }
    return true;
}

void BodyDynamicsWorld::updateAabbs() {
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (btRigidBody* body : BodiesInOrder())
        if (body->isActive()) updateSingleAabb(body);
}

void BodyDynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

void BodyDynamicsWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    membersChanged_ = true;
}

void BodyDynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    membersChanged_ = true;
}

void BodyDynamicsWorld::removeRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    membersChanged_ = true;
}

} // namespace engine::physics_detail
