// The physics world on Bullet.
//  1. Bullet set-up, collision filter, settings
//  2. Contact-added callback: materials and static box faces
//  3. Registry: colliders and bodies joining and leaving, attachment, compound rebuilds
//  4. Before a step: transforms, shapes and body commands taken in
//  5. After a step: body transforms written back
//  6. Contacts: diffing Bullet's manifolds, delivery
//  7. Queries
//  8. Public API
#include "platform/physics/PhysicsWorld.h"

#include <chrono>

#include <algorithm>
#include <set>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

namespace {

// Runs the engine's colliders and bodies on a Bullet world and turns Bullet's manifolds into
// contact and trigger events. Colliders and bodies join and leave through the registry; a body's
// compound is rebuilt later, in Flush. A step takes changes in (SyncAll), lets Bullet simulate,
// writes poses back (WriteBack), then compares contacts and delivers events, in that order,
// because each stage reads what the one before it left. The overlap queries run SyncAll first too.
// Each entry into the world gets a new id, which the contact pairs are keyed by. g_world lets
// Bullet's plain-function contact callback reach the World.
World* g_world = nullptr;

// ---- 1. Bullet set-up ----

struct Filter : btOverlapFilterCallback {
    explicit Filter(World& w) : world(w) {}
    World& world;

    static bool IsKinematicBody(const btCollisionObject* o) {
        return o->getUserIndex2() == kKindBody && o->isKinematicObject();
    }
    // A trigger on a body is a collision object of its own that rides along with the body, so
    // without this test it would pair with the solid colliders of that same body. The group is
    // compared first: it proves that the proxy's client is a trigger whose user pointer is a
    // Collider.
    static bool IsOwnBody(const btBroadphaseProxy* trigger, const btCollisionObject* body) {
        if (trigger->m_collisionFilterGroup != kGroupBodyTrigger || body->getUserIndex2() != kKindBody)
            return false;
        auto* c = static_cast<Collider*>(
            static_cast<btCollisionObject*>(trigger->m_clientObject)->getUserPointer());
        RigidBody* b = c ? Access::S(*c).body : nullptr;
        return b && Access::S(*b).rb.get() == body;
    }

    // Bullet asks this when two bounds start to overlap, not on every step, so a change of layers
    // has to make it ask again (rejoining the object, or the refilter in SetLayersCollide). Each
    // side's mask must accept the other's group; the user index holds the layer the object joined
    // with. A kinematic body is refused against solid statics but still meets static triggers.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!world.LayersOk(o0->getUserIndex(), o1->getUserIndex())) return false;
        if ((IsKinematicBody(o0) && p1->m_collisionFilterGroup == kGroupStatic) ||
            (IsKinematicBody(o1) && p0->m_collisionFilterGroup == kGroupStatic))
            return false;
        return !IsOwnBody(p0, o1) && !IsOwnBody(p1, o0);
    }
};

// Leaves `out` untouched and returns false when the position is non-finite or beyond
// kMaxCoordinate, or when the rotation is non-finite or shorter than about 1e-6, too short to
// normalize. Callers choose the fallback: a joining static collider goes to the origin, one
// already placed stays where it was.
bool ObjectPose(const SceneObject& o, btTransform& out) {
    const Vec3 p = o.transform.position();
    const Quat q = o.transform.rotation();
    if (!InRange(p) || !Finite(q) || glm::dot(q, q) < 1e-12f) return false;
    out = btTransform(ToBt(glm::normalize(q)), ToBt(p));
    return true;
}

// Active itself and every ancestor (unlike IsActive(), also right in the middle of a deactivation).
bool ReallyActive(const SceneObject& o) {
    for (const Transform* t = &o.transform; t; t = t->parent())
        if (!t->object().IsActiveSelf()) return false;
    return true;
}

// ---- 2. Contact-added callback ----

const PhysicsMaterial& MaterialOf(const Collider* c) {
    // A null collider, as the placeholder of a body without solid colliders gives, gets the
    // default material too.
    return c && c->material() ? *c->material() : PhysicsMaterial::Default();
}

// A body touching a static box: on a face, the contact takes the face's normal; on an edge or corner,
// the normal of the one face there that no other static collider covers (the top of a floor piece
// where it meets the next piece). Depth and points are recomputed along that normal.
void SmoothStaticBox(btManifoldPoint& cp, const btCollisionObjectWrapper* otherWrap,
                     const btCollisionObjectWrapper* boxWrap, const Collider& box, bool boxIsB) {
    const ColliderState& bs = Access::S(box);
    // Only a static box is smoothed. A box on a body has `body` set and keeps Bullet's normal.
    if (bs.body || boxWrap->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
    if (!otherWrap->getCollisionShape()->isConvex()) return;
    const btVector3 h =
        static_cast<const btBoxShape*>(boxWrap->getCollisionShape())->getHalfExtentsWithMargin();
    const btTransform& bt = boxWrap->getWorldTransform();
    const btVector3 pw = boxIsB ? cp.m_positionWorldOnB : cp.m_positionWorldOnA;
    const btVector3 pl = bt.invXform(pw);

    int axes[3];
    btVector3 normals[3];
    int faces = 0;
    for (int i = 0; i < 3; ++i) {
        // A point counts as on a face within 5 cm of it, or within a quarter of the half extent on
        // thin boxes. With a half extent of 0.5 the band starts at 0.45; with 0.1 the tolerance is
        // 0.025 and it starts at 0.075. The sign of the coordinate picks one side per axis, so at
        // most three faces are noted and the arrays suffice.
        const btScalar tol = std::min(btScalar(0.05), btScalar(0.25) * h[i]);
        if (std::abs(pl[i]) >= h[i] - tol) {
            btVector3 n(0, 0, 0);
            n[i] = pl[i] > 0 ? 1 : -1;
            axes[faces] = i;
            normals[faces++] = bt.getBasis() * n;
        }
    }
    if (faces == 0) return;
    int chosen = 0;
    if (faces > 1) {
        constexpr btScalar kProbe = 0.05f;
        int uncovered = 0;
        for (int f = 0; f < faces; ++f) {
            // The probe goes 5 cm out of face f and 5 cm back in from the other faces. For a box
            // of half extent 0.5 touched at local (0.5, 0.5, 0), the test of the top looks at
            // (0.45, 0.55, 0), free air, and the test of the side at (0.55, 0.45, 0), which lies
            // inside the next floor piece. The top is then the one uncovered face and is chosen.
            btVector3 q = pw + normals[f] * kProbe;
            for (int g = 0; g < faces; ++g)
                if (g != f) q -= normals[g] * kProbe;
            if (!g_world->CoveredByStatic(q, boxWrap->getCollisionObject())) {
                chosen = f;
                ++uncovered;
            }
        }
        if (uncovered != 1) return; // a real edge or corner: leave Bullet's normal
    }
    const btVector3 n = normals[chosen];
    btVector3 onOther = boxIsB ? cp.m_positionWorldOnA : cp.m_positionWorldOnB;
    const int otherType = otherWrap->getCollisionShape()->getShapeType();
    if (otherType == CYLINDER_SHAPE_PROXYTYPE || otherType == SPHERE_SHAPE_PROXYTYPE ||
        otherType == CAPSULE_SHAPE_PROXYTYPE) {
        // A round shape's point goes to the depth of its lowest point toward the face (the line a lying
        // cylinder rests on), where Bullet's point near an edge sits a little off it.
        const auto* convex = static_cast<const btConvexShape*>(otherWrap->getCollisionShape());
        const btTransform& ot = otherWrap->getWorldTransform();
        // Multiplying the vector by the basis from the left applies the transpose, which turns the
        // world direction into the shape's own space, where Bullet expects the support direction.
        const btVector3 lowest = ot(convex->localGetSupportingVertex((-n) * ot.getBasis()));
        onOther += n * (lowest - onOther).dot(n);
    }
    const btVector3 facePoint = bt.getOrigin() + n * h[axes[chosen]];
    // Any point of the face plane will do, since the distance is measured along n alone. For a
    // face at height 0.5 and a point at 0.48 the distance is -0.02, a penetration, and the point
    // on the box becomes 0.5. If Bullet had found -0.02, a result below -0.12 is rejected by the
    // next line and the contact stays as Bullet made it.
    const btScalar dist = (onOther - facePoint).dot(n);
    if (dist < cp.m_distance1 - btScalar(0.1)) return; // far deeper than Bullet found: not this face
    const btVector3 onBox = onOther - n * dist;
    if (boxIsB) {
        cp.m_normalWorldOnB = n;
        cp.m_positionWorldOnA = onOther;
        cp.m_positionWorldOnB = onBox;
    } else {
        // Bullet's normal points from B toward A. With the box as A its outward face normal points
        // toward B, so it is turned round.
        cp.m_normalWorldOnB = -n;
        cp.m_positionWorldOnB = onOther;
        cp.m_positionWorldOnA = onBox;
    }
    cp.m_distance1 = dist;
    const btCollisionObject* objA = boxIsB ? otherWrap->getCollisionObject() : boxWrap->getCollisionObject();
    const btCollisionObject* objB = boxIsB ? boxWrap->getCollisionObject() : otherWrap->getCollisionObject();
    // Bullet recomputes the world points of a kept contact from these local points on later steps,
    // so leaving the old ones would undo the correction. They are local to the collision objects
    // (the whole body), not to a child shape of the compound.
    cp.m_localPointA = objA->getWorldTransform().invXform(cp.m_positionWorldOnA);
    cp.m_localPointB = objB->getWorldTransform().invXform(cp.m_positionWorldOnB);
}

// Bullet calls this when it adds or replaces a manifold point of an object flagged for custom
// material callbacks, as the objects made here are. The wrappers carry the child shape of a
// compound, so each collider of a body brings its own material. Friction is capped at 10 and
// bounciness at 1.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    const Collider* c0 = ColliderOfShape(w0->getCollisionShape());
    const Collider* c1 = ColliderOfShape(w1->getCollisionShape());
    const PhysicsMaterial& m0 = MaterialOf(c0);
    const PhysicsMaterial& m1 = MaterialOf(c1);
    cp.m_combinedFriction = std::min(
        PhysicsMaterial::CombineValues(m0.friction, m0.frictionCombine, m1.friction, m1.frictionCombine),
        10.0f);
    cp.m_combinedRestitution = std::min(
        PhysicsMaterial::CombineValues(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine),
        1.0f);
    // Triggers push nothing, so their normals are left alone. Either side may be the static box,
    // hence two calls; two static colliders are not paired, so at most one of the calls changes
    // the point.
    if (g_world && c0 && c1 && !c0->isTrigger() && !c1->isTrigger()) {
        SmoothStaticBox(cp, w0, w1, *c1, true);
        SmoothStaticBox(cp, w1, w0, *c0, false);
    }
    return true;
}

// Zero passes through as zero here and is raised to the smallest size by ClampedDims. For example
// (-2, 0, NaN) becomes (2, 0, 1). The warning flag follows the current state, so a scale that
// recovers and goes bad again is logged again.
Vec3 SanitizeScale(const Collider& c, ColliderState& s, Vec3 scale) {
    bool bad = false;
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(scale[i])) {
            scale[i] = 1;
            bad = true;
        } else if (scale[i] <= 0) {
            scale[i] = std::abs(scale[i]);
            bad = true;
        }
    }
    if (bad && !s.warnedScale)
        LogWarning("collider on " + c.object().name +
                   ": world scale must be positive and finite; using its size " + "and at least 1 mm");
    s.warnedScale = bad;
    return scale;
}

// Limits are on half sizes: 0.0005 is half of the 1 mm minimum, and the upper bound is 1e5. A
// non-finite size also falls to the minimum, so Bullet gets no empty or unbounded shape.
Collider::Dims ClampedDims(const Collider& c, const Vec3& absScale) {
    Collider::Dims d = Access::Compute(c, absScale);
    auto clampv = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0005f, 1e5f) : 0.0005f; };
    // Taken before the clamp because a capsule's straight part may be zero, which leaves just its
    // two round ends; the general minimum would stretch it.
    const float straight = d.half[d.axis];
    d.half = Vec3(clampv(d.half.x), clampv(d.half.y), clampv(d.half.z));
    d.radius = clampv(d.radius);
    if (d.kind == Collider::Dims::Capsule)
        d.half[d.axis] = std::isfinite(straight) ? std::clamp(straight, 0.0f, 1e5f) : 0.0f;
    return d;
}

// Uses the raw scale, not the sanitized one, so a negative scale mirrors the offset: a centre of x
// = 1 under scale -2 lies at -2, while the size is computed with 2. A non-finite scale leaves the
// offset unscaled.
Vec3 CenterOffset(const Collider& c, const Vec3& rawScale) {
    return Finite(rawScale) ? c.center() * rawScale : c.center();
}

} // namespace

// ---- 1. (continued) ----

World::World() {
    // Settings come first, since CreateBullet hands the gravity to the new dynamics world.
    ResetSettings();
    CreateBullet();
    g_world = this;
    gContactAddedCallback = &OnContactAdded;
}

World::~World() = default;

void World::ResetSettings() {
    gravity = Vec3(0.0f, -9.81f, 0.0f);
    for (auto& row : layerMatrix)
        row = 0xffffffffu;
}

void World::CreateBullet() {
    // Torn down in reverse order of building: the dynamics world holds plain pointers to the
    // solver, broadphase and dispatcher and must be gone before them.
    dynamics.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    // The collision configuration (the shape-pair algorithms and their memory pools) holds no state
    // of the world, so it is kept: making it anew took a good part of every scene load.
    if (!config) config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    if (stockBulletWorld)
        dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                             config.get());
    else
        dynamics = std::make_unique<BodyDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                       config.get());
    // With this off Bullet refreshes the bounds of active objects only. Static colliders are kept
    // asleep, so code that moves one has to call updateSingleAabb itself, as PlaceStatic does.
    dynamics->setForceUpdateAllAabbs(false);
    dynamics->setGravity(ToBt(gravity));
    if (!filter) filter = std::make_unique<Filter>(*this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    // Pairs of the old world go without end events. nextId is not reset, so ids stay unique across
    // worlds.
    pairs.clear();
    pairIndex.clear();
    events.clear();
    dirtyShapes.clear();
    waiting.clear();
    // Static entries hold node indices into the graph, so it may be emptied only when no entry is
    // left.
    if (statics.empty()) graph.Clear();
    step = 0;
}

// Swaps the Bullet world only while nothing is registered, because a registered object may still
// be inside the old one. A parked collider counts as registered and so holds the swap back. The
// flag stays set until a call finds the world empty.
bool World::FreshIfEmpty() {
    if (!freshWhenEmpty || !colliders.empty() || !bodies.empty()) return false;
    freshWhenEmpty = false;
    CreateBullet();
    return true;
}

// Every group but a body's accepts bodies alone, so static against static and trigger against
// trigger are ruled out before layers are looked at. A group not listed gets 0 and pairs with
// nothing.
int World::MaskOf(int group) const {
    switch (group) {
    case kGroupStatic:
    case kGroupStaticTrigger:
    case kGroupBodyTrigger:
        return kGroupBody;
    case kGroupBody:
        return kGroupStatic | kGroupStaticTrigger | kGroupBody | kGroupBodyTrigger;
    default:
        return 0;
    }
}

// ---- 3. Registry ----

void World::RegisterCollider(Collider& c) {
    ColliderState& s = Access::S(c);
    if (s.registered) {
        s.parked = false; // its object woke: it is where it was
        ParkIn(c);
        return;
    }
    // Has to come before the push below: once the collider is in the list the world no longer
    // counts as empty.
    FreshIfEmpty();
    s.registered = true;
    s.listIndex = static_cast<int>(colliders.size());
    colliders.push_back(&c);
    Attach(c);
}

void World::DisableCollider(Collider& c) {
    ColliderState& s = Access::S(c);
    // Parking applies when the object fell asleep while the collider itself stayed enabled. A
    // disabled collider or an object about to be destroyed leaves for real. A parked collider
    // keeps its id and its entry in `statics`, so its existing pairs do not go stale.
    if (s.still && s.staticIndex >= 0 && c.IsEnabled() && !c.object().IsActive() &&
        !c.object().IsDestroyPending()) {
        s.parked = true;
        ParkOut(c);
        return;
    }
    UnregisterCollider(c);
}

// Does nothing unless the collider is parked, marked far, static and still in Bullet, so repeated
// calls are harmless. The collision object and its transform are kept, which is what lets ParkIn
// put it back where it lay.
void World::ParkOut(Collider& c) {
    ColliderState& s = Access::S(c);
    if (!s.farAsleep || !s.parked || s.outOfBullet || !s.object || s.staticIndex < 0) return;
    dynamics->removeCollisionObject(s.object.get());
    s.outOfBullet = true;
}

void World::ParkIn(Collider& c) {
    ColliderState& s = Access::S(c);
    if (!s.outOfBullet) return;
    s.outOfBullet = false;
    // The group comes from the trigger state it joined with, so it returns to the group it left.
    const int group = s.joinedTrigger ? kGroupStaticTrigger : kGroupStatic;
    s.object->forceActivationState(ISLAND_SLEEPING);
    dynamics->addCollisionObject(s.object.get(), group, MaskOf(group));
}

void World::UnregisterCollider(Collider& c) {
    ColliderState& s = Access::S(c);
    s.parked = false;
    if (!s.registered) return;
    Detach(c);
    // The last collider fills the gap, so removal takes constant time but changes the list's
    // order. When c is itself the last, the lines below give it its own index again, which the -1
    // afterwards clears; that order matters.
    Collider* last = colliders.back();
    colliders[s.listIndex] = last;
    Access::S(*last).listIndex = s.listIndex;
    colliders.pop_back();
    s.listIndex = -1;
    s.registered = false;
}

// Leaving and joining again gives the collider a new id, so its running contacts end at the next
// step and begin anew if it still touches.
void World::RejoinCollider(Collider& c) {
    if (!Access::S(c).registered) return;
    Detach(c);
    Attach(c);
}

void World::Attach(Collider& c) {
    ColliderState& s = Access::S(c);
    // An id other than 0 means it already has a place, so calling this twice changes nothing;
    // Flush relies on that for the waiting list.
    if (!s.registered || s.id) return;
    RigidBody* b = NearestBody(c.object());
    // A body above that is not registered yet cannot take the collider. It becomes static for now,
    // and RegisterBody moves it over when the body joins.
    if (b && Access::S(*b).registered)
        AttachToBody(c, *b);
    else
        AttachStatic(c);
}

void World::PrepareShape(Collider& c, const Vec3& absScale) {
    ColliderState& s = Access::S(c);
    const Collider::Dims d = ClampedDims(c, absScale);
    // A shape can be resized in place but not turned into another kind or axis, so it is dropped
    // and ApplyDims makes a new one. Both callers run while the collider is detached, when no
    // object in the Bullet world uses the old shape.
    if (s.shape && (d.kind != s.dims.kind || d.axis != s.dims.axis)) s.shape.reset();
    if (s.shape && s.hasDims && d == s.dims) return;
    ApplyDims(s.shape, d, &c);
    s.dims = d;
    s.hasDims = true;
}

void World::AttachStatic(Collider& c) {
    ColliderState& s = Access::S(c);
    s.body = nullptr;
    // Ids start at 1 and grow with each entry; 0 is kept for "out of the world".
    s.id = nextId++;
    s.joinedTrigger = c.isTrigger();
    s.joinedLayer = c.object().layer & 31;
    const Vec3 raw = c.transform().lossyScale();
    PrepareShape(c, SanitizeScale(c, s, raw));
    btTransform pose;
    if (ObjectPose(c.object(), pose)) {
        // The centre offset is in the object's local axes, so it is rotated by the pose before
        // being added to the position.
        pose.setOrigin(pose.getOrigin() + pose.getBasis() * ToBt(CenterOffset(c, raw)));
        s.warnedPose = false;
    } else {
        if (!s.warnedPose)
            LogError("collider on " + c.object().name + ": non-finite transform; placed at the origin");
        s.warnedPose = true;
        pose.setIdentity();
    }
    // The collision object is kept across rejoins, so everything that can differ between two
    // entries (shape, flags, layer, pose) is set again below.
    if (!s.object) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setUserPointer(&c);
        s.object->setUserIndex2(kKindCollider);
    }
    s.object->setCollisionShape(s.shape.get());
    s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                (s.joinedTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // Must be set before the object is added: Filter reads the layer from here when the broadphase
    // looks for pairs.
    s.object->setUserIndex(s.joinedLayer);
    s.object->setWorldTransform(pose);
    s.object->setInterpolationWorldTransform(pose);
    s.object->forceActivationState(ISLAND_SLEEPING);
    const int group = s.joinedTrigger ? kGroupStaticTrigger : kGroupStatic;
    dynamics->addCollisionObject(s.object.get(), group, MaskOf(group));
    s.node = graph.Acquire(&c.transform());
    s.staticIndex = static_cast<int>(statics.size());
    // A still collider starts at 1, so the next SyncAll looks at it once more before it drops out
    // of the per-step check.
    statics.push_back({&c, &c.object(), s.node, s.joinedLayer, s.still ? 1 : 0});
    SetChecked(statics.size() - 1, true);
    s.shapeDirty = false;
}

btTransform World::RelativePose(Collider& c, RigidBody& b, const Vec3& rawScale) {
    const Vec3 offset = CenterOffset(c, rawScale);
    // On the body's own object the offset is the whole relative pose; no rotation is computed, so
    // no rounding creeps in.
    if (&c.object() == &b.object()) return btTransform(btQuaternion::getIdentity(), ToBt(offset));
    const Quat qb = b.transform().rotation();
    const Quat qc = c.transform().rotation();
    const Vec3 pb = b.transform().position();
    const Vec3 pc = c.transform().position();
    if (!Finite(qb) || !Finite(qc) || !Finite(pb) || !Finite(pc) || glm::dot(qb, qb) < 1e-12f ||
        glm::dot(qc, qc) < 1e-12f) {
        ColliderState& s = Access::S(c);
        if (!s.warnedPose)
            LogError("collider on " + c.object().name + ": non-finite transform; kept at its body");
        s.warnedPose = true;
        return btTransform(btQuaternion::getIdentity(), ToBt(offset));
    }
    const Quat inv = glm::conjugate(glm::normalize(qb));
    const Quat rel = glm::normalize(inv * glm::normalize(qc));
    // World positions are used, so the scale of the objects in between is already in the result.
    // Without rotation, a body at x = 10 and a collider at x = 12 with an offset of 0.5 give a
    // relative x of 2.5.
    return btTransform(ToBt(rel), ToBt(inv * (pc - pb) + rel * offset));
}

// Once the body is in Bullet the simulated pose counts; before that the object's transform does,
// or the rigid body's last pose if the transform is unusable.
btTransform World::BodyPose(RigidBody& b) {
    BodyState& bs = Access::S(b);
    if (bs.inBullet) return bs.rb->getWorldTransform();
    btTransform pose;
    if (!ObjectPose(b.object(), pose)) pose = bs.rb->getWorldTransform();
    return pose;
}

void World::AttachToBody(Collider& c, RigidBody& b) {
    ColliderState& s = Access::S(c);
    BodyState& bs = Access::S(b);
    s.body = &b;
    s.id = nextId++;
    s.joinedTrigger = c.isTrigger();
    // The layer comes from the body's object, not the collider's own, so that all colliders of a
    // body follow one layer.
    s.joinedLayer = b.object().layer & 31;
    bs.colliders.push_back(&c);
    const Vec3 raw = c.transform().lossyScale();
    PrepareShape(c, SanitizeScale(c, s, raw));
    s.relative = RelativePose(c, b, raw);
    // The chain stops below the body's object. A change of the body itself does not show in it, so
    // SyncBody checks the body's chain as well.
    s.chain.Capture(c.transform(), &b.transform());
    s.shapeDirty = false;
    if (s.joinedTrigger) {
        if (!s.object) {
            s.object = std::make_unique<btCollisionObject>();
            s.object->setUserPointer(&c);
            s.object->setUserIndex2(kKindCollider);
        }
        s.object->setCollisionShape(s.shape.get());
        s.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                    btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        s.object->setUserIndex(s.joinedLayer);
        const btTransform pose = BodyPose(b) * s.relative;
        s.object->setWorldTransform(pose);
        s.object->setInterpolationWorldTransform(pose);
        s.object->forceActivationState(ISLAND_SLEEPING);
        dynamics->addCollisionObject(s.object.get(), kGroupBodyTrigger, MaskOf(kGroupBodyTrigger));
    } else {
        // A solid collider has no collision object here. It becomes a child of the compound at the
        // next Flush, so several colliders joining one body share one rebuild.
        bs.rebuild = true;
        needsFlush = true;
    }
}

void World::RemoveChild(BodyState& bs, int index) {
    btCompoundShape& compound = *bs.compound;
    if (index < 0 || index >= compound.getNumChildShapes()) return;
    // Bullet fills the gap with the last child, so the collider behind that child has to learn its
    // new index. Removing child 1 of 0 to 3 puts the old child 3 at 1. An index of -1, for a
    // collider not yet built into the compound, has returned above.
    compound.removeChildShapeByIndex(index);
    if (index < compound.getNumChildShapes()) {
        if (Collider* moved = ColliderOfShape(compound.getChildShape(index)))
            Access::S(*moved).childIndex = index;
    }
    compound.recalculateLocalAabb();
}

void World::Detach(Collider& c) {
    ColliderState& s = Access::S(c);
    if (!s.id) return;
    if (s.body) {
        BodyState& bs = Access::S(*s.body);
        std::erase(bs.colliders, &c);
        if (s.joinedTrigger) {
            if (s.object) dynamics->removeCollisionObject(s.object.get());
        } else {
            // The compound holds a plain pointer to a shape that the collider's state owns, so the
            // child is taken out at once instead of at the rebuild, before which the collider may
            // be destroyed.
            RemoveChild(bs, s.childIndex);
            bs.rebuild = true;
            needsFlush = true;
        }
    } else if (s.object) {
        if (!s.outOfBullet) dynamics->removeCollisionObject(s.object.get());
        s.outOfBullet = false;
    }
    if (s.staticIndex >= 0) {
        // The last entry fills the gap and takes its checked bit along. Removing entry 2 of 5
        // moves entry 4 to 2, sets bit 2 from that entry and clears bit 4. If the removed entry is
        // the last, the second SetChecked clears the bit the first one wrote, so the two calls
        // must keep this order.
        statics[s.staticIndex] = statics.back();
        Access::S(*statics[s.staticIndex].collider).staticIndex = s.staticIndex;
        SetChecked(static_cast<size_t>(s.staticIndex), statics[s.staticIndex].still != 2);
        SetChecked(statics.size() - 1, false);
        statics.pop_back();
        graph.Release(s.node);
        s.staticIndex = -1;
        s.node = -1;
    }
    s.body = nullptr;
    // Pairs remember the old id, so the next DiffContacts finds them stale and ends them.
    s.id = 0;
    s.childIndex = -1;
    s.chain.Invalidate();
}

void World::RegisterBody(RigidBody& b) {
    BodyState& bs = Access::S(b);
    if (bs.registered) return;
    FreshIfEmpty();
    bs.registered = true;
    bs.listIndex = static_cast<int>(bodies.size());
    bodies.push_back(&b);
    btTransform pose;
    if (ObjectPose(b.object(), pose)) {
        bs.rb->setCenterOfMassTransform(pose);
    } else {
        LogError("RigidBody on " + b.object().name + ": non-finite transform; placed at the origin");
        pose.setIdentity();
        bs.rb->setCenterOfMassTransform(pose);
    }
    bs.preStep = pose;
    bs.chain.Capture(b.transform(), nullptr);
    // Colliders below that now belong to this body leave their static place or their former body.
    for (Collider* c : b.object().GetComponentsInChildren<Collider>(false)) {
        ColliderState& cs = Access::S(*c);
        // Skipped are colliders already on this body and those with a nearer enabled body between
        // them and this one.
        if (!cs.registered || cs.body == &b || NearestBody(c->object()) != &b) continue;
        Detach(*c);
        AttachToBody(*c, b);
    }
    // Needed even without colliders: RebuildBody is what puts the body into Bullet's world.
    bs.rebuild = true;
    needsFlush = true;
}

void World::ClearCompound(BodyState& bs) {
    // Taking children from the end moves none of the others. The shapes themselves belong to the
    // colliders and the body state, not to the compound.
    while (bs.compound->getNumChildShapes() > 0)
        bs.compound->removeChildShapeByIndex(bs.compound->getNumChildShapes() - 1);
}

void World::UnregisterBody(RigidBody& b) {
    BodyState& bs = Access::S(b);
    if (!bs.registered) return;
    if (bs.inBullet) {
        dynamics->removeRigidBody(bs.rb.get());
        bs.inBullet = false;
    }
    // Works on a copy because Detach erases each collider from the body's own list.
    std::vector<Collider*> mine = bs.colliders;
    for (Collider* c : mine)
        Detach(*c);
    ClearCompound(bs);
    RigidBody* last = bodies.back();
    bodies[bs.listIndex] = last;
    Access::S(*last).listIndex = bs.listIndex;
    bodies.pop_back();
    bs.listIndex = -1;
    // Cleared before the loop below, so that Attach cannot put the colliders back on the body that
    // is leaving.
    bs.registered = false;
    bs.rebuild = true;
    // Colliders that stay in the world find their new place (static, or a body further up); those
    // whose object is on its way out are left for their own OnDisable.
    for (Collider* c : mine) {
        if (Access::S(*c).registered && c->IsEnabled() && ReallyActive(c->object()) &&
            !c->object().IsDestroyPending()) {
            Attach(*c);
        } else {
            // Held as Ref, since the collider may be destroyed before Flush gets to it. If its own
            // disabling unregisters it first, Attach does nothing there.
            waiting.push_back(Ref<Collider>(c));
            needsFlush = true;
        }
    }
}

void World::RejoinBody(RigidBody& b) {
    BodyState& bs = Access::S(b);
    if (!bs.registered) return;
    bs.rebuild = true;
    needsFlush = true;
}

void World::ApplyMass(BodyState& bs) {
    btRigidBody& rb = *bs.rb;
    int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (bs.kinematic) {
        // Bullet treats mass 0 as static and sets that flag itself, so the flags worked out here
        // are written afterwards, with kinematic in place of static.
        rb.setMassProps(0, btVector3(0, 0, 0));
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        btVector3 inertia(0, 0, 0);
        if (bs.compound->getNumChildShapes() > 0)
            bs.compound->calculateLocalInertia(bs.mass, inertia);
        else
            bs.placeholder->calculateLocalInertia(bs.mass, inertia);
        rb.setMassProps(bs.mass, inertia);
        flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    rb.setCollisionFlags(flags);
    rb.updateInertiaTensor();
    // A factor of 0 keeps forces and contacts from turning the body about that axis.
    rb.setAngularFactor(btVector3(bs.freeze.x ? 0 : 1, bs.freeze.y ? 0 : 1, bs.freeze.z ? 0 : 1));
    rb.setDamping(bs.drag, bs.angularDrag);
    if (bs.useGravity && !bs.kinematic) {
        // The flag decides whether Bullet's world may put its own gravity on this body. It is set
        // for kinematic bodies and those without gravity, which would otherwise get it back when
        // added to the world.
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(ToBt(gravity));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
}

void World::UpdateMass(RigidBody& b) {
    BodyState& bs = Access::S(b);
    // Filter looks at the kinematic flag when a pair forms, and Bullet sorts objects by it when
    // they are added. A switch therefore needs the body to leave and enter again, which the
    // rebuild does; other values are applied in place.
    if (bs.kinematic != ((bs.rb->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0)) {
        RejoinBody(b);
        return;
    }
    ApplyMass(bs);
}

void World::RebuildBody(RigidBody& b) {
    BodyState& bs = Access::S(b);
    btRigidBody& rb = *bs.rb;
    if (bs.inBullet) {
        dynamics->removeRigidBody(&rb);
        bs.inBullet = false;
    }
    ClearCompound(bs);
    bs.hasSolid = false;
    for (Collider* c : bs.colliders) {
        ColliderState& cs = Access::S(*c);
        // Triggers have their own collision object and would push if they were part of the
        // compound.
        if (cs.joinedTrigger) continue;
        cs.childIndex = bs.compound->getNumChildShapes();
        bs.compound->addChildShape(cs.relative, cs.shape.get());
        bs.hasSolid = true;
    }
    if (!bs.hasSolid) {
        // The placeholder keeps the compound from being empty. It has no collider behind it, and
        // the body is added below with mask 0, so it pairs with nothing while it still moves.
        bs.compound->addChildShape(btTransform::getIdentity(), bs.placeholder.get());
        // Said once per object name: a template copied fifty times is one note.
        static std::set<std::string> noted;
        if (!bs.warnedNoCollider && noted.insert(b.object().name).second)
            Log("RigidBody on " + b.object().name +
                " has no enabled solid collider: it moves but touches nothing");
        bs.warnedNoCollider = true;
    }
    bs.compound->recalculateLocalAabb();
    rb.setCollisionShape(bs.compound.get());
    bs.joinedLayer = b.object().layer & 31;
    // Set before addRigidBody, because entering the broadphase can already ask Filter about the
    // layer.
    rb.setUserIndex(bs.joinedLayer);
    ApplyMass(bs);
    dynamics->addRigidBody(&rb, kGroupBody, bs.hasSolid ? MaskOf(kGroupBody) : 0);
    // Bodies are kept from falling asleep in Bullet, so one whose support is moved or taken away
    // needs no waking.
    rb.forceActivationState(DISABLE_DEACTIVATION);
    bs.inBullet = true;
    bs.rebuild = false;
}

void World::Flush() {
    if (!needsFlush) return;
    // Waiting colliders go first: attaching one may mark a body for the rebuild done in the loop
    // below.
    for (const Ref<Collider>& ref : waiting)
        if (Collider* c = ref.get()) Attach(*c); // does nothing unless still registered and out
    waiting.clear();
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (Access::S(*bodies[i]).rebuild) RebuildBody(*bodies[i]);
    }
    needsFlush = false;
}

// ---- 4. Before a step ----

bool World::SyncStatic(StaticEntry& e, bool force) {
    // Run before the early return even when forced, since the check also renews the snapshot the
    // next pass compares with.
    const Chain::Result r = graph.Check(e.node, &e.object->transform, pass);
    const int layer = e.object->layer & 31;
    if (!force && r == Chain::Same && layer == e.layer) return false;
    Collider& c = *e.collider;
    // A new layer needs a fresh pass through the collision filter, and a body that is now above
    // takes the collider over. Re-parenting with no body above is just a move and is handled in
    // place.
    if (layer != e.layer || (r == Chain::Reparented && NearestBody(c.object()))) return true;
    return !PlaceStatic(c);
}

// Moves and resizes the collider without a new id, so its contacts carry on. False asks the caller
// for a rejoin, because a new kind or axis needs a new shape object.
bool World::PlaceStatic(Collider& c) {
    ColliderState& s = Access::S(c);
    const Vec3 raw = c.transform().lossyScale();
    const Collider::Dims d = ClampedDims(c, SanitizeScale(c, s, raw));
    if (d.kind != s.dims.kind || d.axis != s.dims.axis) return false;
    s.shapeDirty = false;
    btTransform pose;
    if (!ObjectPose(c.object(), pose)) {
        if (!s.warnedPose)
            LogError("collider on " + c.object().name +
                     ": non-finite or far-out transform; it stays where it was");
        s.warnedPose = true;
        return true;
    }
    s.warnedPose = false;
    pose.setOrigin(pose.getOrigin() + pose.getBasis() * ToBt(CenterOffset(c, raw)));
    if (!(d == s.dims)) {
        ApplyDims(s.shape, d, &c);
        s.dims = d;
    }
    s.object->setWorldTransform(pose);
    s.object->setInterpolationWorldTransform(pose);
    if (!s.outOfBullet) dynamics->updateSingleAabb(s.object.get()); // else placed when it comes back
    return true;
}

void World::PlaceBodyTrigger(Collider& c, const btTransform& bodyPose) {
    ColliderState& s = Access::S(c);
    const btTransform pose = bodyPose * s.relative;
    s.object->setWorldTransform(pose);
    s.object->setInterpolationWorldTransform(pose);
    dynamics->updateSingleAabb(s.object.get());
}

void World::SyncBody(RigidBody& b, bool forStep) {
    BodyState& bs = Access::S(b);
    if (!bs.inBullet) return;
    btRigidBody& rb = *bs.rb;
    bool moved = false;
    // WriteBack captured this chain after writing the simulated pose, so a difference means the
    // object or an ancestor was changed from outside the simulation.
    const Chain::Result r = bs.chain.Compare(b.transform(), nullptr);
    if (r != Chain::Same) {
        btTransform pose;
        if (ObjectPose(b.object(), pose)) {
            rb.setCenterOfMassTransform(pose); // a teleport: the velocity stays
            moved = true;
        } else {
            LogError("RigidBody on " + b.object().name +
                     ": non-finite or far-out transform ignored; it stays where it was");
            // The bad values are replaced by the body's current pose, so the object and the
            // simulation agree again and the error is not repeated at the next sync.
            const btTransform& t = rb.getWorldTransform();
            b.transform().SetPosition(FromBt(t.getOrigin()));
            b.transform().SetRotation(FromBt(t.getRotation()));
        }
        bs.chain.Capture(b.transform(), nullptr);
    }
    // A query also syncs, but it must not use up the pending move and impulse; they wait for the
    // step.
    if (forStep) {
        if (bs.hasMove) {
            bs.hasMove = false;
            btTransform t = rb.getWorldTransform();
            t.setOrigin(ToBt(bs.move));
            // For a kinematic body the interpolation transform stays at the old place, and Bullet
            // derives the body's velocity from the difference: 0.1 m in a step of 0.02 s gives 5
            // m/s, with which it pushes what it meets. For a dynamic body the move is a jump that
            // adds no velocity.
            if (bs.kinematic)
                rb.setWorldTransform(t); // travels there during the step
            else
                rb.setCenterOfMassTransform(t);
            moved = true;
        }
        if (bs.impulse != Vec3(0.0f)) {
            // A kinematic body drops the impulse, which is cleared either way so that it does not
            // act later.
            if (!bs.kinematic) rb.applyCentralImpulse(ToBt(bs.impulse));
            bs.impulse = Vec3(0.0f);
        }
    }
    if ((b.object().layer & 31) != bs.joinedLayer) {
        bs.rebuild = true;
        needsFlush = true;
        for (Collider* c : bs.colliders)
            if (Access::S(*c).joinedTrigger) scratch.push_back(c); // they take the body's new layer
    }

    bool childChanged = false;
    bool massChanged = false;
    for (Collider* c : bs.colliders) {
        ColliderState& cs = Access::S(*c);
        const Chain::Result cr = cs.chain.Compare(c->transform(), &b.transform());
        // The collider may now belong to another body or to none, so it rejoins. The search keeps
        // a trigger already listed for the layer change from being handled twice.
        if (cr == Chain::Reparented) {
            if (std::find(scratch.begin(), scratch.end(), c) == scratch.end()) scratch.push_back(c);
            continue;
        }
        // The body's own result counts too: a new scale on the body's object or above changes the
        // child's world size and offset although the child's chain reads the same.
        if (cr == Chain::Same && !cs.shapeDirty && r == Chain::Same) continue;
        const Vec3 raw = c->transform().lossyScale();
        const Collider::Dims d = ClampedDims(*c, SanitizeScale(*c, cs, raw));
        if (d.kind != cs.dims.kind || d.axis != cs.dims.axis) {
            if (std::find(scratch.begin(), scratch.end(), c) == scratch.end()) scratch.push_back(c);
            continue;
        }
        if (!(d == cs.dims)) {
            ApplyDims(cs.shape, d, c);
            cs.dims = d;
            childChanged = massChanged = true;
        }
        const btTransform rel = RelativePose(*c, b, raw);
        if (!(rel == cs.relative)) {
            cs.relative = rel;
            // The child index is -1 until the compound has been rebuilt, which then uses the new
            // pose. The false puts off the compound's bounds, which are computed once after the
            // loop.
            if (!cs.joinedTrigger && cs.childIndex >= 0)
                bs.compound->updateChildTransform(cs.childIndex, rel, false);
            childChanged = massChanged = true;
        }
        cs.chain.Capture(c->transform(), &b.transform());
        cs.shapeDirty = false;
    }
    if (childChanged) bs.compound->recalculateLocalAabb();
    if (massChanged && !bs.kinematic) ApplyMass(bs);
    // Done after the loop because rejoining adds to and erases from the list walked there.
    for (Collider* c : scratch)
        RejoinCollider(*c);
    scratch.clear();

    const btTransform& pose = rb.getWorldTransform();
    for (Collider* c : bs.colliders)
        if (Access::S(*c).joinedTrigger) PlaceBodyTrigger(*c, pose);
    if (moved || childChanged) dynamics->updateSingleAabb(&rb);
    // The pose the step starts from. WriteBack writes back only what differs from it and returns
    // to it after a runaway result.
    bs.preStep = pose;
}

void World::SyncAll(bool forStep) {
    // A new pass number makes the graph compare each shared ancestor once in this pass, however
    // many colliders lie below it.
    ++pass;
    Flush();
    // The statics that are checked, in their order (the still ones cost nothing here).
    std::vector<int>& checked = checkedScratch;
    checked.clear();
    // Each turn takes the lowest set bit and clears it, which gives the entries in ascending
    // order. Bits 2 and 4 set in word 1 give the entries 66 and 68.
    for (size_t w = 0; w < checkedBits.size(); ++w)
        for (std::uint64_t bits = checkedBits[w]; bits; bits &= bits - 1)
            checked.push_back(static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
    // Nothing a checked static's place or layer depends on changed since the last pass: every check
    // would find it as it was (the still ones due one more check are done with it).
    const std::uint64_t transformChanges = Transform::watchedChanges(), layerChanges = ObjectLayer::changes();
    // Read on every pass because reading clears it. A new transform at a destroyed one's address
    // must be compared even when the change counters stand still.
    const bool stale = graph.TakeStale();
    if (!stale && transformChanges == seenTransformChanges && layerChanges == seenLayerChanges) {
        for (const int k : checked)
            if (statics[k].still == 1) {
                statics[k].still = 2;
                SetChecked(static_cast<size_t>(k), false);
            }
        checked.clear();
    }
    seenTransformChanges = transformChanges;
    seenLayerChanges = layerChanges;
    constexpr size_t kAhead = 8; // transforms live all over the heap: fetch a few entries ahead
    for (size_t k = 0; k < checked.size(); ++k) {
        if (k + kAhead < checked.size()) {
            const SceneObject* o = statics[checked[k + kAhead]].object;
            __builtin_prefetch(&o->layer);
            o->transform.PrefetchFrameData();
        }
        StaticEntry& e = statics[checked[k]];
        if (e.still == 1) {
            e.still = 2; // checked this once more
            SetChecked(static_cast<size_t>(checked[k]), false);
        }
        // Collected, not rejoined here: a rejoin swaps entries of `statics`, and the indices still
        // waiting in `checked` would then point at other colliders.
        if (SyncStatic(e, false)) scratch.push_back(e.collider);
    }
    for (const Ref<Collider>& ref : dirtyShapes) {
        Collider* c = ref.get();
        if (!c) continue;
        ColliderState& s = Access::S(*c);
        // Forced, since a changed size shows in neither the transform nor the layer; this also
        // reaches still colliders that are no longer checked. Colliders on bodies are left to
        // SyncBody, which reads shapeDirty itself.
        if (s.staticIndex >= 0 && s.shapeDirty && SyncStatic(statics[s.staticIndex], true) &&
            std::find(scratch.begin(), scratch.end(), c) == scratch.end())
            scratch.push_back(c);
    }
    dirtyShapes.clear();
    for (Collider* c : scratch)
        RejoinCollider(*c);
    scratch.clear();
    // Bodies come after the statics, because a static collider that just rejoined may have become
    // part of one.
    for (size_t i = 0; i < bodies.size(); ++i)
        SyncBody(*bodies[i], forStep);
    // Rejoins and layer changes above may have marked bodies for a rebuild, which has to be done
    // before Bullet steps or a query looks.
    Flush();
}

// ---- 5. After a step ----

void World::WriteBack() {
    for (RigidBody* b : bodies) {
        BodyState& bs = Access::S(*b);
        if (!bs.inBullet) continue;
        btRigidBody& rb = *bs.rb;
        const btTransform& t = rb.getWorldTransform();
        const btMatrix3x3& m = t.getBasis();
        // Bullet switches an object to DISABLE_SIMULATION when its bounds overflow, so that state
        // counts as a runaway even if the numbers are still finite.
        if (!InRange(t.getOrigin()) || !Finite(m[0]) || !Finite(m[1]) || !Finite(m[2]) ||
            !Finite(rb.getLinearVelocity()) || !Finite(rb.getAngularVelocity()) ||
            rb.getActivationState() == DISABLE_SIMULATION) {
            LogError("RigidBody on " + b->object().name +
                     ": the simulation gave a non-finite or runaway state; back to its place before the "
                     "step, at rest");
            rb.setCenterOfMassTransform(bs.preStep);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.forceActivationState(DISABLE_DEACTIVATION);
            dynamics->updateSingleAabb(&rb);
        }
        // With all three axes frozen the rotation is put back exactly to its value before the
        // step, so rounding cannot make it creep. The interpolation transform gets the same basis
        // to stay in line.
        if (bs.freeze.x && bs.freeze.y && bs.freeze.z &&
            !(rb.getWorldTransform().getBasis() == bs.preStep.getBasis())) {
            rb.getWorldTransform().setBasis(bs.preStep.getBasis());
            btTransform interp = rb.getInterpolationWorldTransform();
            interp.setBasis(bs.preStep.getBasis());
            rb.setInterpolationWorldTransform(interp);
        }
        const btTransform& now = rb.getWorldTransform();
        Transform& tr = b->transform();
        // Position and rotation are written separately and only when they differ from the start of
        // the step, so a body at rest does not touch its object's transform.
        if (!(now.getOrigin() == bs.preStep.getOrigin())) tr.SetPosition(FromBt(now.getOrigin()));
        if (!(now.getBasis() == bs.preStep.getBasis()))
            tr.SetRotation(glm::normalize(FromBt(now.getRotation())));
        // Taken after the writes; otherwise the next SyncBody would see them as a move from
        // outside and teleport the body.
        bs.chain.Capture(tr, nullptr);
    }
}

// ---- 6. Contacts ----

namespace {

// A body's shape is a compound and the contact's index names the child. Static colliders and
// triggers hold their shape directly, so the index is ignored for them. An index outside the
// compound gives nullptr, and the manifold is skipped.
Collider* ColliderOn(const btCollisionObject* o, int index) {
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape && shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(index);
    }
    return ColliderOfShape(shape);
}

Side MakeSide(Collider& c) {
    const ColliderState& s = Access::S(c);
    Side side;
    side.collider = Ref<Collider>(&c);
    side.colliderObject = Ref<SceneObject>(&c.object());
    side.bodyObject = s.body ? Ref<SceneObject>(&s.body->object()) : side.colliderObject;
    side.id = s.id;
    return side;
}

Vec3 VelocityOf(const btCollisionObject* o) {
    if (const btRigidBody* rb = btRigidBody::upcast(o)) return FromBt(rb->getLinearVelocity());
    return Vec3(0.0f);
}

// True when the collider was destroyed, has left (its id is 0) or has left and come back (a new
// id), so a rejoined collider does not carry on its old contact.
bool Stale(const Side& s) {
    return !s.collider || Access::S(*s.collider).id != s.id;
}

} // namespace

// The last pair moves into the gap and its index entry is corrected. The removed key is erased
// first, while the pair still holds its ids. A caller walking forward must look at the same index
// again.
void World::RemovePair(size_t index) {
    pairIndex.erase({pairs[index].a.id, pairs[index].b.id});
    if (index + 1 != pairs.size()) {
        pairs[index] = std::move(pairs.back());
        pairIndex[{pairs[index].a.id, pairs[index].b.id}] = index;
    }
    pairs.pop_back();
}

void World::DiffContacts() {
    // Pairs touching in this step; new ones give begin events (kept aside so ends go first).
    begins.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        // A manifold can exist without points while just the bounds overlap; that is not a touch.
        if (m->getNumContacts() == 0) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        Collider* c0 = ColliderOn(m->getBody0(), first.m_index0);
        Collider* c1 = ColliderOn(m->getBody1(), first.m_index1);
        if (!c0 || !c1) continue;
        const std::uint64_t id0 = Access::S(*c0).id, id1 = Access::S(*c1).id;
        if (!id0 || !id1) continue;
        // The lower id goes first, so the pair has one key whichever way round Bullet lists it: 7
        // and 3 give (3, 7) as 3 and 7 do.
        const bool zeroFirst = id0 < id1;
        const std::pair<std::uint64_t, std::uint64_t> key =
            zeroFirst ? std::pair(id0, id1) : std::pair(id1, id0);
        auto it = pairIndex.find(key);
        if (it != pairIndex.end()) {
            pairs[it->second].lastTouch = step;
            continue;
        }
        Pair p;
        p.a = MakeSide(zeroFirst ? *c0 : *c1);
        p.b = MakeSide(zeroFirst ? *c1 : *c0);
        p.trigger = Access::S(*c0).joinedTrigger || Access::S(*c1).joinedTrigger;
        p.lastTouch = step;
        pairIndex.emplace(key, pairs.size());
        pairs.push_back(p);

        const Vec3 v0 = VelocityOf(m->getBody0()), v1 = VelocityOf(m->getBody1());
        // One event for each side, seen from that side. If body 0 has velocity (0, -3, 0) and
        // meets a static collider, its event carries (0, -3, 0) and the other one (0, 3, 0).
        for (int side = 0; side < 2; ++side) {
            const bool selfIsBody0 = side == 0;
            Event e{p.trigger ? Event::Trigger : Event::Begin,
                    MakeSide(selfIsBody0 ? *c0 : *c1),
                    MakeSide(selfIsBody0 ? *c1 : *c0),
                    {},
                    selfIsBody0 ? v0 - v1 : v1 - v0};
            if (!p.trigger) {
                for (int k = 0; k < m->getNumContacts(); ++k) {
                    const btManifoldPoint& pt = m->getContactPoint(k);
                    // Bullet's normal points toward body 0, so it is flipped for body 1: each side
                    // gets the normal that points at itself.
                    const Vec3 normal = FromBt(pt.m_normalWorldOnB) * (selfIsBody0 ? 1.0f : -1.0f);
                    e.points.push_back(
                        {FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * btScalar(0.5)), normal,
                         pt.getDistance()});
                }
            }
            begins.push_back(std::move(e));
        }
    }
    // Pairs that ended: a collider left the world, or no points for kContactEndDelaySteps steps.
    for (size_t i = 0; i < pairs.size();) {
        Pair& p = pairs[i];
        // Pairs touched in this step have a difference of 0. One last touched in step 10 ends in
        // step 10 plus the delay, so a contact that flickers for fewer steps gives no new begin
        // event.
        if (Stale(p.a) || Stale(p.b) || step - p.lastTouch >= PhysicsWorld::kContactEndDelaySteps) {
            // A trigger pair ends without an event; removing it is what allows OnTriggerBegin to
            // fire on the next entry.
            if (!p.trigger) {
                events.push_back(Event{Event::End, p.a, p.b, {}, Vec3(0.0f)});
                events.push_back(Event{Event::End, p.b, p.a, {}, Vec3(0.0f)});
            }
            RemovePair(i);
            continue;
        }
        ++i;
    }
    for (Event& e : begins)
        events.push_back(std::move(e));
    begins.clear();
}

// Handlers are game code and may destroy or disable anything, so references are looked at again
// for each event, each target and each call. An end event still goes out when a collider is gone,
// as long as the objects exist.
void World::Deliver() {
    if (events.empty()) return;
    delivering.swap(events);
    for (Event& e : delivering) {
        if (e.kind != Event::End && !e.self.collider) continue; // gone before its turn
        if (!e.other.bodyObject || (e.kind == Event::Trigger && !e.other.collider)) continue;
        Contact contact;
        if (e.kind != Event::Trigger) {
            contact.other = e.other.bodyObject;
            contact.otherCollider = e.other.collider;
            contact.thisCollider = e.self.collider;
            contact.points = std::move(e.points);
            contact.relativeVelocity = e.relativeVelocity;
        }
        const unsigned bit = e.kind == Event::Trigger ? kHookTrigger : kHookContact;
        // The second target stays empty when the collider sits on the body's own object, or its
        // components would hear of the event twice.
        const Ref<SceneObject> targets[2] = {e.self.bodyObject, e.self.colliderObject == e.self.bodyObject
                                                                    ? Ref<SceneObject>()
                                                                    : e.self.colliderObject};
        for (const Ref<SceneObject>& target : targets) {
            if (!target || !target->IsActive()) continue;
            // The receivers are listed before the first call, since a handler may add or remove
            // components of the object being walked. The life token then tells whether a listed
            // component still exists when its turn comes.
            receivers.clear();
            for (auto& comp : target->components())
                if ((comp->HookMask() & bit) && *comp->LifeTokenOf())
                    receivers.push_back({comp.get(), comp->LifeTokenOf()});
            for (auto& [comp, token] : receivers) {
                if (!*token || !target) continue;
                switch (e.kind) {
                case Event::Begin:
                    comp->OnContactBegin(contact);
                    break;
                case Event::End:
                    comp->OnContactEnd(contact);
                    break;
                case Event::Trigger:
                    if (Collider* other = e.other.collider.get()) comp->OnTriggerBegin(*other);
                    break;
                }
            }
        }
    }
    delivering.clear();
    receivers.clear();
}

// ---- 7. Queries ----

namespace {
struct CollectProxies : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};
} // namespace

bool World::CoveredByStatic(const btVector3& point, const btCollisionObject* except) {
    const btVector3 e(0.001f, 0.001f, 0.001f);
    coverScratch.clear();
    CollectProxies cb;
    cb.out = &coverScratch;
    broadphase->aabbTest(point - e, point + e, cb);
    for (const btCollisionObject* o : coverScratch) {
        // Leaves out the box in question and every rigid body; the group test after it leaves out
        // triggers. A bounds hit is not enough, so the actual shape is asked last.
        if (o == except || o->getUserIndex2() != kKindCollider) continue;
        if (o->getBroadphaseHandle()->m_collisionFilterGroup != kGroupStatic) continue;
        const auto* c = static_cast<const Collider*>(o->getUserPointer());
        if (ShapeContains(*Access::S(*c).shape, o->getWorldTransform(), point)) return true;
    }
    return false;
}

// A solid collider on a body has no collision object, so its place is the body's simulated pose
// times its relative one. Statics and triggers carry their own pose; a collider out of the world
// that has no object gives identity.
btTransform ShapeWorldTransform(const Collider& c) {
    const ColliderState& s = Access::S(c);
    if (s.body && !s.joinedTrigger) return Access::S(*s.body).rb->getWorldTransform() * s.relative;
    if (s.object) return s.object->getWorldTransform();
    return btTransform::getIdentity();
}

std::vector<Collider*> World::OverlapPoint(const Vec3& point, std::uint32_t layerMask, bool triggers) {
    std::vector<Collider*> out;
    if (!Finite(point)) {
        LogError("OverlapPoint: the point must be finite");
        return out;
    }
    SyncAll(false);
    const btVector3 p = ToBt(point);
    const btVector3 e(0.001f, 0.001f, 0.001f);
    std::vector<const btCollisionObject*> found;
    CollectProxies cb;
    cb.out = &found;
    broadphase->aabbTest(p - e, p + e, cb);
    auto consider = [&](Collider* c) {
        const ColliderState& s = Access::S(*c);
        // Uses the layer and trigger state the collider joined with, which for one on a body is
        // the body's layer. A mask of binary 101 accepts layers 0 and 2.
        if (!((layerMask >> s.joinedLayer) & 1u) || (!triggers && s.joinedTrigger)) return;
        if (ShapeContains(*s.shape, ShapeWorldTransform(*c), p)) out.push_back(c);
    };
    for (const btCollisionObject* o : found) {
        if (o->getUserIndex2() == kKindCollider) {
            consider(static_cast<Collider*>(o->getUserPointer()));
        } else if (o->getUserIndex2() == kKindBody) {
            // A body has one broadphase entry for all its solid colliders, so each is tested by
            // itself. Its triggers have entries of their own and would be found twice without the
            // check below.
            auto* b = static_cast<RigidBody*>(o->getUserPointer());
            for (Collider* c : Access::S(*b).colliders)
                if (!Access::S(*c).joinedTrigger) consider(c);
        }
    }
    return out;
}

std::vector<Collider*> World::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                         std::uint32_t layerMask, bool triggers) {
    std::vector<Collider*> out;
    if (!Finite(center) || !Finite(halfExtents) || !Finite(rotation) ||
        glm::dot(rotation, rotation) < 1e-12f) {
        LogError("OverlapBox: centre, size and rotation must be finite");
        return out;
    }
    SyncAll(false);
    // Negative half extents count as positive, and each is at least half a millimetre.
    const Vec3 h = glm::max(glm::abs(halfExtents), Vec3(0.0005f));
    btBoxShape box(ToBt(h));
    btCollisionObject query;
    query.setCollisionShape(&box);
    query.setWorldTransform(btTransform(ToBt(glm::normalize(rotation)), ToBt(center)));

    struct Collect : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* query = nullptr;
        std::vector<Collider*>* out = nullptr;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            // Bullet also reports near points with a gap between the shapes; those do not count as
            // overlap.
            if (cp.getDistance() > 0) return 0;
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
            Collider* c = ColliderOfShape(other->getCollisionShape());
            // One collider can yield several points but is listed once.
            if (c && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return 0;
        }
    } cb;
    cb.query = &query;
    cb.out = &out;
    // All bits are set, so filtering by layer and trigger happens afterwards on the result. A body
    // with nothing but its placeholder joined with mask 0 and is still passed over.
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = -1;
    dynamics->contactTest(&query, cb);
    std::erase_if(out, [&](Collider* c) {
        const ColliderState& s = Access::S(*c);
        return !((layerMask >> s.joinedLayer) & 1u) || (!triggers && s.joinedTrigger);
    });
    return out;
}

} // namespace physics_detail

// ---- 8. Public API ----

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<World>()) {}

PhysicsWorld& PhysicsWorld::Get() {
    // Created on first use and not deleted, so objects destroyed late in the program's exit still
    // find it.
    static PhysicsWorld* w = new PhysicsWorld();
    return *w;
}

void PhysicsWorld::Install() {
    World& w = Get().internal();
    if (w.colliders.empty() && w.bodies.empty()) {
        w.ResetSettings();
        w.CreateBullet();
        w.freshWhenEmpty = false;
    } else {
        LogWarning("physics installed while the world holds " + std::to_string(w.colliders.size()) +
                   " colliders and " + std::to_string(w.bodies.size()) + " bodies; they stay");
    }
    Engine& e = Engine::Get();
    // The teardown hook is wrapped only while no physics step is installed, so installing again
    // does not wrap it a second time. The previous hook is kept and runs first.
    if (!e.physicsStep) {
        auto previous = e.beforeSceneTeardown;
        e.beforeSceneTeardown = [previous]() {
            if (previous) previous();
            PhysicsWorld::Get().internal().freshWhenEmpty = true;
        };
    }
    e.physicsStep = [](float dt) { PhysicsWorld::Get().Step(dt); };
}

Vec3 PhysicsWorld::gravity() const {
    return world_->gravity;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    if (!Finite(g)) {
        LogError("SetGravity: gravity must be finite; ignored");
        return;
    }
    world_->gravity = g;
    world_->dynamics->setGravity(ToBt(g));
    // ApplyMass puts the new gravity on each body, leaving out kinematic ones and those that do
    // not use gravity.
    for (RigidBody* b : world_->bodies)
        world_->ApplyMass(Access::S(*b));
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        LogError("LayersCollide: layers are 0..31");
        return false;
    }
    return world_->LayersOk(a, b);
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        LogError("SetLayersCollide: layers are 0..31, not " + std::to_string(a) + " and " +
                 std::to_string(b));
        return;
    }
    World& w = *world_;
    // Called for both orders, because LayersOk reads a single row. For layers 2 and 5 that means
    // bit 5 of row 2 and bit 2 of row 5.
    auto set = [&](int row, int col) {
        if (collide)
            w.layerMatrix[row] |= 1u << col;
        else
            w.layerMatrix[row] &= ~(1u << col);
    };
    set(a, b);
    set(b, a);
    if (collide) return; // new pairs are found by the broadphase at the next step
    // Pairs already in the cache are not filtered again by themselves. Returning true makes the
    // cache drop the pair, so its touches stop and the contact ends after the usual delay.
    struct Refilter : btOverlapCallback {
        btOverlapFilterCallback* filter;
        bool processOverlap(btBroadphasePair& pair) override {
            return !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
        }
    } cb;
    cb.filter = w.filter.get();
    w.broadphase->getOverlappingPairCache()->processAllOverlappingPairs(&cb, w.dispatcher.get());
}

void PhysicsWorld::Step(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    World& w = *world_;
    if (w.stepping) {
        LogError("PhysicsWorld::Step called from inside a physics step; ignored");
        return;
    }
    // Stays set through Deliver, so a handler that calls Step is refused instead of changing the
    // contact lists while they are being walked.
    w.stepping = true;
    w.FreshIfEmpty();
    w.SyncAll(true);
    if (w.timeBullet) {
        const auto t0 = std::chrono::steady_clock::now();
        // Zero substeps makes Bullet advance once by exactly dt, with no time carried over and no
        // interpolated poses.
        w.dynamics->stepSimulation(dt, 0, dt);
        w.bulletSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } else {
        w.dynamics->stepSimulation(dt, 0, dt);
    }
    // Counted before the contacts are compared, so that touches found now carry the new step's
    // number.
    ++w.step;
    w.WriteBack();
    w.DiffContacts();
    w.Deliver();
    w.stepping = false;
}

std::vector<Collider*> PhysicsWorld::OverlapPoint(const Vec3& point, std::uint32_t layerMask,
                                                  bool includeTriggers) {
    return world_->OverlapPoint(point, layerMask, includeTriggers);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& rotation, std::uint32_t layerMask,
                                                bool includeTriggers) {
    return world_->OverlapBox(center, halfExtents, rotation, layerMask, includeTriggers);
}

// Counts colliders that have a place in the world, parked ones included. Registered ones still
// waiting for a place have id 0 and are left out.
int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (Collider* c : world_->colliders)
        n += Access::S(*c).id != 0;
    return n;
}

// Counts Bullet's collision objects: a body is one, however many solid colliders it has, each
// trigger is one, and colliders parked far away are not included.
int PhysicsWorld::broadphaseObjectCount() const {
    return world_->dynamics->getNumCollisionObjects();
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(world_->bodies.size());
}
long long PhysicsWorld::stepCount() const {
    return world_->step;
}

void PhysicsWorld::SetTimeBulletStep(bool on) {
    world_->timeBullet = on;
}

// The running total of all timed steps; turning the timing on or off does not reset it.
double PhysicsWorld::bulletStepSeconds() const {
    return world_->bulletSeconds;
}

} // namespace engine
