#pragma once
// Private to the physics layer: the Bullet side of colliders, bodies and the world. Game code includes
// PhysicsWorld.h, RigidBody.h and the collider headers only.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Contact.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BodyDynamicsWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace engine::physics_detail {

// Collision groups (Bullet filter bits).
enum Group : int {
    kGroupStatic = 1,        // static solid collider
    kGroupStaticTrigger = 2, // static trigger
    kGroupBody = 4,          // a rigid body (its solid colliders)
    kGroupBodyTrigger = 8,   // a trigger collider on a body (own collision object following the body)
    kGroupQuery = 16,
};
// btCollisionObject::getUserIndex2() tells what the user pointer is.
enum ObjectKind : int { kKindNone = 0, kKindCollider = 1, kKindBody = 2 };

inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool Finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
// Positions farther out than this are treated as bad input (Bullet drops objects whose bounds overflow).
constexpr float kMaxCoordinate = 1e6f;
inline bool InRange(const Vec3& v) {
    return Finite(v) && std::abs(v.x) <= kMaxCoordinate && std::abs(v.y) <= kMaxCoordinate &&
           std::abs(v.z) <= kMaxCoordinate;
}
inline bool InRange(const btVector3& v) {
    return InRange(Vec3(v.x(), v.y(), v.z()));
}
// Bit for bit on purpose: -0 against +0, or a NaN, counts as a change.
template <class T> bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0; // NOLINT(bugprone-suspicious-memory-comparison)
}

// The local transforms of an object and its ancestors up to (not including) `stop`, as last taken in,
// so a change anywhere along the chain is seen by comparing a few floats per level.
class Chain {
public:
    enum Result { Same, Moved, Reparented };
    void Capture(const Transform& from, const Transform* stop);
    Result Compare(const Transform& from, const Transform* stop) const;
    void Invalidate() { links_.clear(), valid_ = false; }

private:
    struct Link {
        const Transform* parent;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    std::vector<Link> links_;
    bool valid_ = false;
};

// The transforms of static colliders and their ancestors, each node shared by everything below it, so
// that a change anywhere is seen by comparing each transform's local values once per pass. A node's
// transform is only read when reached from a live transform (a collider's own, or a parent pointer
// just read from a live child), so a node left behind by a destroyed ancestor is never dereferenced.
class TransformGraph {
public:
    // The node of `t` (created with its ancestors when new), with one more reference.
    int Acquire(const Transform* t);
    void Release(int node);
    // What changed about `live` (the node's transform) and its ancestors since the last check; each
    // node is compared once per `pass`, its snapshot taken anew.
    Chain::Result Check(int node, const Transform* live, long long pass);
    void Clear();
    size_t size() const { return nodeOf_.size(); }
    // Whether, since the last call, a node was found whose transform had been destroyed (a new
    // transform lies where it lay): its values must be compared.
    bool TakeStale() { return std::exchange(stale_, false); }

private:
    struct Node {
        const Transform* t;
        const Transform* parent;
        int parentNode;
        int refs;
        long long pass;
        Chain::Result result;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        std::uint64_t stamp; // the transform's change stamp when the values above were compared
        LifeToken life;      // of the transform's object: it is watched while it has a node
    };
    std::vector<Node> nodes_;
    std::vector<int> free_;
    std::unordered_map<const Transform*, int> nodeOf_;
    bool stale_ = false;
};

struct ColliderState {
    std::unique_ptr<btConvexInternalShape> shape;
    // The collision object of a static collider or of a trigger on a body; nullptr for a solid
    // collider on a body (its shape is a child of the body's compound).
    std::unique_ptr<btCollisionObject> object;
    RigidBody* body = nullptr; // the body it is part of (in the world) or nullptr
    std::uint64_t id = 0;      // 0 while out of the world; new on every entry
    int listIndex = -1;        // in World::colliders
    int childIndex = -1;       // in the body's compound
    bool registered = false;   // enabled and active (in World::colliders)
    bool shapeDirty = true;
    bool joinedTrigger = false;
    int joinedLayer = 0;
    bool warnedScale = false;
    bool warnedPose = false;
    bool still = false;
    bool parked = false;      // registered and in the world while its object sleeps (Collider::SetStill)
    bool farAsleep = false;   // Collider::SetFarWhileAsleep
    bool outOfBullet = false; // parked far, its collision object out of Bullet's world until it wakes
    Collider::Dims dims;
    bool hasDims = false;
    Chain chain;                                       // to the body's object (on a body)
    int node = -1;                                     // in World::graph (static)
    int staticIndex = -1;                              // in World::statics (static)
    btTransform relative = btTransform::getIdentity(); // to the body's object (on a body)
};

struct BodyState {
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder; // the shape of a body without solid colliders
    std::unique_ptr<btRigidBody> rb;
    std::vector<Collider*> colliders; // attached colliders, solid and trigger, in attach order
    Chain chain;                      // the body object's chain to the root, as last written or read
    int listIndex = -1;
    bool registered = false;
    bool inBullet = false;
    bool rebuild = true; // the compound must be rebuilt (membership changed)
    bool massDirty = true;
    bool hasMove = false;
    Vec3 move{0.0f};
    Vec3 impulse{0.0f};
    float mass = 1.0f;
    bool useGravity = true;
    bool kinematic = false;
    glm::bvec3 freeze{false, false, false};
    float drag = 0.0f;
    float angularDrag = 0.05f;
    int joinedLayer = 0;
    bool hasSolid = false;
    bool warnedNoCollider = false;
    btTransform preStep = btTransform::getIdentity();
};

struct Access {
    static ColliderState& S(Collider& c) { return *c.state_; }
    static const ColliderState& S(const Collider& c) { return *c.state_; }
    static BodyState& S(RigidBody& b) { return *b.state_; }
    static const BodyState& S(const RigidBody& b) { return *b.state_; }
    static Collider::Dims Compute(const Collider& c, const Vec3& absScale) { return c.ComputeDims(absScale); }
};

// One side of a contact pair.
struct Side {
    Ref<Collider> collider;
    Ref<SceneObject> bodyObject;     // the body's object, or the collider's object when static
    Ref<SceneObject> colliderObject; // the collider's object
    std::uint64_t id = 0;
};

struct Pair {
    Side a, b; // a has the lower id
    bool trigger = false;
    long long lastTouch = 0;
};

struct Event {
    enum Kind { Begin, End, Trigger } kind;
    Side self, other;
    std::vector<ContactPoint> points;
    Vec3 relativeVelocity{0.0f};
};

struct PairKeyHash {
    size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& k) const {
        return std::hash<std::uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
    }
};

struct World {
    World();
    ~World();

    // Bullet.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    // Tests compare against Bullet's own world, which walks every collision object each step; set
    // before the next fresh world (a scene load).
    static inline bool stockBulletWorld = false;
    std::unique_ptr<btOverlapFilterCallback> filter;

    // Settings.
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::uint32_t layerMatrix[32];

    // Registry.
    std::vector<Collider*> colliders; // enabled and active colliders (in the world or about to be)
    struct StaticEntry {
        Collider* collider;
        const SceneObject* object;
        int node;
        int layer;
        // Collider::SetStill: 0 checked every step; 1 still, checked once more (it may have moved
        // since the last step); 2 still and no longer checked.
        int still;
    };
    std::vector<StaticEntry> statics; // static colliders in the world
    // One bit per entry of `statics`, set while its `still` is 0 or 1 (it is checked each step). A
    // long level's far track is still; the step walks the set bits, in the entries' order.
    std::vector<std::uint64_t> checkedBits;
    std::vector<int> checkedScratch;
    void SetChecked(size_t index, bool checked) {
        if (checkedBits.size() * 64 <= index) checkedBits.resize(index / 64 + 1, 0);
        const std::uint64_t bit = std::uint64_t(1) << (index % 64);
        if (checked)
            checkedBits[index / 64] |= bit;
        else
            checkedBits[index / 64] &= ~bit;
    }
    TransformGraph graph;
    long long pass = 0;
    // The running totals of watched transforms' changes and of layer changes at the last pass's
    // check of the statics: while both stand still, no checked static can have moved or changed layer.
    std::uint64_t seenTransformChanges = ~std::uint64_t(0), seenLayerChanges = ~std::uint64_t(0);
    std::vector<Ref<Collider>> dirtyShapes; // size fields changed since the last pass
    std::vector<Ref<Collider>> waiting;     // left without a place when their body went; placed at Flush
    std::vector<RigidBody*> bodies;         // enabled and active bodies
    std::uint64_t nextId = 1;
    long long step = 0;
    bool timeBullet = false;
    double bulletSeconds = 0;    // inside stepSimulation, while timeBullet
    bool freshWhenEmpty = false; // a scene was torn down: start a fresh Bullet world once empty
    bool needsFlush = false;
    bool stepping = false;

    // Contacts.
    std::vector<Pair> pairs;
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, size_t, PairKeyHash> pairIndex;
    std::vector<Event> events, begins, delivering;

    // Reused scratch space (no allocation per step).
    std::vector<Collider*> scratch;
    std::vector<std::pair<Component*, LifeToken>> receivers;
    std::vector<const btCollisionObject*> coverScratch;

    void CreateBullet();
    void ResetSettings();
    bool FreshIfEmpty();
    int MaskOf(int group) const;
    bool LayersOk(int a, int b) const { return (layerMatrix[a & 31] >> (b & 31)) & 1u; }

    // Registry (Collider and RigidBody hooks).
    void RegisterCollider(Collider& c);
    // A parked static collider marked far while asleep: its collision object leaves Bullet's world
    // (its broadphase) and comes back, where it lay, when its object wakes or the mark is lifted.
    void ParkOut(Collider& c);
    void ParkIn(Collider& c);
    void UnregisterCollider(Collider& c);
    // OnDisable: a still static collider whose object went to sleep is parked, anything else leaves.
    void DisableCollider(Collider& c);
    void RejoinCollider(Collider& c);
    void RegisterBody(RigidBody& b);
    void UnregisterBody(RigidBody& b);
    void RejoinBody(RigidBody& b);
    void UpdateMass(RigidBody& b);

    // Attachment of a registered collider: static or part of a body.
    void Attach(Collider& c);
    void Detach(Collider& c);
    void AttachStatic(Collider& c);
    void AttachToBody(Collider& c, RigidBody& b);
    void PrepareShape(Collider& c, const Vec3& absScale);
    btTransform RelativePose(Collider& c, RigidBody& b, const Vec3& rawScale);
    btTransform BodyPose(RigidBody& b);
    void RemoveChild(BodyState& bs, int index);
    void ClearCompound(BodyState& bs);
    void ApplyMass(BodyState& bs);
    void RebuildBody(RigidBody& b);
    void Flush();

    // Before a step (forStep) or a query: everything changed since the last step is taken in.
    void SyncAll(bool forStep);
    // True when the collider must leave and join again (new body above it, new layer, new shape kind).
    bool SyncStatic(StaticEntry& e, bool force);
    bool PlaceStatic(Collider& c); // false: the shape kind changed

    void SyncBody(RigidBody& b, bool forStep);
    void PlaceBodyTrigger(Collider& c, const btTransform& bodyPose);

    // After a step.
    void WriteBack();
    void DiffContacts();
    void Deliver();
    void RemovePair(size_t index);

    // Queries.
    bool CoveredByStatic(const btVector3& point, const btCollisionObject* except);
    std::vector<Collider*> OverlapPoint(const Vec3& point, std::uint32_t layerMask, bool triggers);
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                      std::uint32_t layerMask, bool triggers);
};

// The collider behind a shape (nullptr for the placeholder of a body without colliders).
inline Collider* ColliderOfShape(const btCollisionShape* shape) {
    return shape ? static_cast<Collider*>(shape->getUserPointer()) : nullptr;
}
// Whether a world-space point lies inside a collider's shape (at its current Bullet placement).
bool ShapeContains(const btConvexInternalShape& shape, const btTransform& shapeToWorld,
                   const btVector3& point);
// The world placement of a collider's shape now.
btTransform ShapeWorldTransform(const Collider& c);
// Nearest enabled body on the object or an ancestor.
RigidBody* NearestBody(const SceneObject& object);
// Creates (when `shape` is empty) or resizes a collider's Bullet shape to `dims`, already clamped to
// sane sizes. Returns true when a new shape object was made.
bool ApplyDims(std::unique_ptr<btConvexInternalShape>& shape, const Collider::Dims& dims, Collider* owner);

} // namespace engine::physics_detail
