/*
 * Connects colliders to the physics world and supplies the helpers that keep their shapes and
 * poses current. The Collider methods record settings in the component and its state, and pass
 * registration, parking and shape changes on to the world's internals. Chain and TransformGraph
 * find out whether a transform or its ancestors changed, the first by a private snapshot, the
 * second by nodes shared between colliders. ApplyDims and ShapeContains build, resize and query
 * the Bullet shapes.
 */
#include "platform/physics/Collider.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

using physics_detail::Access;

Collider::Collider() : state_(std::make_unique<physics_detail::ColliderState>()) {}

Collider::~Collider() {
    if (state_->registered) PhysicsWorld::Get().internal().UnregisterCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    // An unregistered collider only stores the flag.
    if (state_->registered) PhysicsWorld::Get().internal().RejoinCollider(*this);
}

void Collider::SetCenter(const Vec3& center) {
    if (!physics_detail::Finite(center)) {
        LogError("collider on " + object().name + ": center must be finite; keeping the old one");
        return;
    }
    center_ = center;
    MarkShapeDirty();
}

RigidBody* Collider::attachedBody() const {
    return state_->body;
}
void Collider::SetStill(bool still) {
    // Done before staticIndex is read below, so that test sees the index as unregistering left it.
    if (!still && state_->parked) PhysicsWorld::Get().internal().UnregisterCollider(*this);
    state_->still = still;
    if (state_->staticIndex >= 0) {
        auto& statics = PhysicsWorld::Get().internal().statics;
        if (state_->staticIndex < static_cast<int>(statics.size())) {
            // The world's statics entry holds its own copy of the flag, so the two have to change
            // together.
            statics[state_->staticIndex].still = still ? 1 : 0;
            PhysicsWorld::Get().internal().SetChecked(static_cast<size_t>(state_->staticIndex), true);
        }
    }
}

bool Collider::IsStill() const {
    return state_->still;
}

void Collider::SetFarWhileAsleep(bool far) {
    if (state_->farAsleep == far) return;
    // Set before the world is called, so ParkOut and ParkIn already see the new value.
    state_->farAsleep = far;
    auto& w = PhysicsWorld::Get().internal();
    if (far)
        w.ParkOut(*this);
    else
        w.ParkIn(*this);
}

bool Collider::IsFarWhileAsleep() const {
    return state_->farAsleep;
}

bool Collider::IsParked() const {
    return state_->parked;
}

bool Collider::IsInWorld() const {
    return state_->id != 0;
}
Collider::Dims Collider::worldDims() const {
    return state_->dims;
}

void Collider::MarkShapeDirty() {
    // The flag keeps the queue free of duplicates: several setters in a row add one entry. While
    // the collider is unregistered, the flag is set but nothing is queued.
    if (state_->shapeDirty) return;
    state_->shapeDirty = true;
    if (state_->registered) PhysicsWorld::Get().internal().dirtyShapes.push_back(Ref<Collider>(this));
}

void Collider::OnEnable() {
    PhysicsWorld::Get().internal().RegisterCollider(*this);
}
void Collider::OnDisable() {
    PhysicsWorld::Get().internal().DisableCollider(*this);
}
void Collider::OnEnabledChanged(bool enabled) {
    if (!enabled && state_->parked) PhysicsWorld::Get().internal().UnregisterCollider(*this);
}

namespace physics_detail {

// ---- transform chains ----

void Chain::Capture(const Transform& from, const Transform* stop) {
    // Records local values from the transform up to, but not including, `stop`; a null `stop`
    // means up to the root.
    links_.clear();
    for (const Transform* t = &from; t && t != stop; t = t->parent())
        links_.push_back({t->parent(), t->localPosition(), t->localRotation(), t->localScale()});
    valid_ = true;
}

Chain::Result Chain::Compare(const Transform& from, const Transform* stop) const {
    if (!valid_) return Reparented;
    const Transform* t = &from;
    Result r = Same;
    for (const Link& l : links_) {
        if (!t || t == stop || t->parent() != l.parent) return Reparented;
        // After the first difference the values are no longer compared, but the walk goes on,
        // because a changed parent higher up must still turn Moved into Reparented.
        if (r == Same && (!SameBits(t->localPosition(), l.position) ||
                          !SameBits(t->localRotation(), l.rotation) || !SameBits(t->localScale(), l.scale)))
            r = Moved;
        t = t->parent();
    }
    // The walk has to end exactly at `stop`, so a `stop` that is not an ancestor gives Reparented.
    return t == stop ? r : Reparented;
}

// ---- the transform graph of static colliders ----

int TransformGraph::Acquire(const Transform* t) {
    // Each transform has one node, counted by the colliders and child nodes that hold it. With
    // colliders on two children of one parent, each child node has one reference and the parent
    // node two. Finding an existing node adds a reference to it alone, since it already holds its
    // parent.
    auto it = nodeOf_.find(t);
    if (it != nodeOf_.end()) {
        Node& n = nodes_[it->second];
        if (!*n.life) { // a new transform where a destroyed one lay
            stale_ = true;
            n.life = t->object().LifeTokenOf();
        }
        t->Watch();
        ++n.refs;
        return it->second;
    }
    t->Watch();
    const Transform* parent = t->parent();
    // The ancestors come first because this recursion may grow nodes_ or take free slots, so no
    // reference into nodes_ may be held across it.
    const int parentNode = parent ? Acquire(parent) : -1;
    int idx;
    // Freed slots are reused and the vector is not compacted, which keeps the indices held
    // elsewhere valid.
    if (!free_.empty()) {
        idx = free_.back();
        free_.pop_back();
    } else {
        idx = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
    }
    nodes_[idx] = Node{t,
                       parent,
                       parentNode,
                       1,
                       -1,
                       Chain::Same,
                       t->localPosition(),
                       t->localRotation(),
                       t->localScale(),
                       t->changeStamp(),
                       t->object().LifeTokenOf()};
    nodeOf_.emplace(t, idx);
    return idx;
}

void TransformGraph::Release(int idx) {
    // A node that loses its last reference gives up the one it held on its parent, so the loop
    // climbs until some node is still in use.
    while (idx >= 0) {
        Node& n = nodes_[idx];
        if (--n.refs > 0) return;
        const int parent = n.parentNode;
        // The life token is tested first, because n.t may point to a destroyed transform.
        if (*n.life) n.t->Watch(false); // its changes no longer matter to the physics world
        n.life.reset();
        auto it = nodeOf_.find(n.t);
        // The address may by now map to another slot, whose entry must stay.
        if (it != nodeOf_.end() && it->second == idx) nodeOf_.erase(it);
        free_.push_back(idx);
        idx = parent;
    }
}

Chain::Result TransformGraph::Check(int idx, const Transform* live, long long pass) {
    // Ancestors shared by many colliders are examined once per pass. The caller must use a new
    // pass number for each round, or it gets the old result back.
    if (nodes_[idx].pass == pass) return nodes_[idx].result;
    Chain::Result r = Chain::Same;
    const Transform* parent = live->parent();
    if (parent != nodes_[idx].parent) {
        const int old = nodes_[idx].parentNode;
        // The new parent is acquired before the old one is released, so ancestors common to both
        // keep a reference and are not torn down and rebuilt.
        const int fresh = parent ? Acquire(parent) : -1; // may grow nodes_
        nodes_[idx].parent = parent;
        nodes_[idx].parentNode = fresh;
        if (old >= 0) Release(old);
        r = Chain::Reparented;
    } else if (parent) {
        // A parent's result is inherited, so a move anywhere above reaches the collider.
        r = Check(nodes_[idx].parentNode, parent, pass);
    }
    // Taken only here, since the calls above may reallocate nodes_.
    Node& n = nodes_[idx];
    // An unchanged stamp means unchanged values: only a touched transform is compared bit for bit.
    const std::uint64_t stamp = live->changeStamp();
    const bool touched = stamp != n.stamp;
    // Stored even if the values turn out equal, so a transform rewritten with the same values is
    // compared once and then skipped.
    n.stamp = stamp;
    if (touched && (!SameBits(live->localPosition(), n.position) ||
                    !SameBits(live->localRotation(), n.rotation) || !SameBits(live->localScale(), n.scale))) {
        n.position = live->localPosition();
        n.rotation = live->localRotation();
        n.scale = live->localScale();
        // A move must not replace Reparented, the stronger result.
        if (r == Chain::Same) r = Chain::Moved;
    }
    n.pass = pass;
    n.result = r;
    return r;
}

void TransformGraph::Clear() {
    stale_ = false;
    // Freed nodes have no token and destroyed transforms have a false one; neither may be
    // dereferenced.
    for (const Node& n : nodes_)
        if (n.life && *n.life) n.t->Watch(false);
    nodes_.clear();
    free_.clear();
    nodeOf_.clear();
}

// ---- shapes ----

namespace {
constexpr float kDefaultMargin = 0.04f;
btScalar Sq(btScalar v) {
    return v * v;
}
} // namespace

// Creates the shape on first use, then sets its dimensions in either case, and returns true when
// it was created. An existing shape keeps its type, so `in` must have the kind it was made with;
// the sphere cast below relies on that.
bool ApplyDims(std::unique_ptr<btConvexInternalShape>& shape, const Collider::Dims& in, Collider* owner) {
    const Collider::Dims& d = in;
    bool made = false;
    if (!shape) {
        made = true;
        switch (d.kind) {
        case Collider::Dims::Box:
            shape = std::make_unique<btBoxShape>(ToBt(d.half));
            break;
        case Collider::Dims::Sphere:
            shape = std::make_unique<btSphereShape>(d.radius);
            break;
        case Collider::Dims::Capsule:
            // Bullet wants the distance between the centres of the round ends. A half of 0.5 with
            // radius 0.5 gives 1 here and 2 from tip to tip.
            if (d.axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(d.radius, 2 * d.half[0]);
            else if (d.axis == 2)
                shape = std::make_unique<btCapsuleShapeZ>(d.radius, 2 * d.half[2]);
            else
                shape = std::make_unique<btCapsuleShape>(d.radius, 2 * d.half[1]);
            break;
        case Collider::Dims::Cylinder:
            shape = std::make_unique<btCylinderShapeX>(ToBt(d.half));
            break;
        }
        shape->setUserPointer(owner);
    }
    switch (d.kind) {
    case Collider::Dims::Box:
    case Collider::Dims::Cylinder: {
        // The margin shrinks with thin shapes: half extents 1, 0.2, 1 give 0.02 rather than 0.04,
        // and inner dimensions 0.98, 0.18, 0.98.
        const float m = std::min(kDefaultMargin, 0.1f * std::min({d.half.x, d.half.y, d.half.z}));
        // The margin goes first because setting it makes Bullet adjust the inner dimensions, which
        // the next call then overwrites with exact ones.
        shape->setMargin(m);
        shape->setImplicitShapeDimensions(ToBt(d.half) - btVector3(m, m, m));
        break;
    }
    case Collider::Dims::Sphere:
        static_cast<btSphereShape*>(shape.get())->setUnscaledRadius(d.radius);
        break;
    case Collider::Dims::Capsule: {
        btVector3 dims(d.radius, d.radius, d.radius);
        dims[d.axis] = d.half[d.axis];
        shape->setImplicitShapeDimensions(dims);
        shape->setLocalScaling(btVector3(1, 1, 1)); // makes the margin (the whole radius) follow
        break;
    }
    }
    return made;
}

bool ShapeContains(const btConvexInternalShape& shape, const btTransform& shapeToWorld,
                   const btVector3& point) {
    // In the shape's own space the tests below need no rotation. Points on the surface count as
    // inside.
    const btVector3 p = shapeToWorld.invXform(point);
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        return std::abs(p.x()) <= h.x() && std::abs(p.y()) <= h.y() && std::abs(p.z()) <= h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE:
        return p.length2() <= Sq(static_cast<const btSphereShape&>(shape).getRadius());
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCapsuleShape&>(shape);
        btVector3 q = p;
        const int a = c.getUpAxis();
        // What remains along the axis is the part beyond the straight section. With half height
        // 0.5 and radius 0.5, a point 0.9 up the axis leaves 0.4 and is inside, while 1.1 leaves
        // 0.6 and is outside.
        q[a] = std::max(std::abs(p[a]) - c.getHalfHeight(), btScalar(0));
        return q.length2() <= Sq(c.getRadius());
    }
    case CYLINDER_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCylinderShape&>(shape);
        const int a = c.getUpAxis();
        const btVector3 h = c.getHalfExtentsWithMargin();
        // The two axes across the cylinder: 1 and 2 when it lies along axis 0.
        const int r = (a + 1) % 3, s = (a + 2) % 3;
        return std::abs(p[a]) <= h[a] && p[r] * p[r] + p[s] * p[s] <= Sq(h[r]);
    }
    default:
        return false;
    }
}

// The search starts at the object itself. A disabled body is passed over, so an active one further
// up is found instead.
RigidBody* NearestBody(const SceneObject& object) {
    for (const Transform* t = &object.transform; t; t = t->parent()) {
        for (auto& comp : t->object().components()) {
            auto* rb = As<RigidBody>(comp.get());
            if (rb && rb->IsActiveAndEnabled()) return rb;
        }
    }
    return nullptr;
}

} // namespace physics_detail
} // namespace engine
