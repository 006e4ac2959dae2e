#pragma once
// The physics world: rigid bodies and colliders on Bullet, stepped inside the engine frame.
//
// Install() plugs the world into the engine: every fixed step runs every component's FixedUpdate, then
// Step(0.02): take in the transforms, shapes and body commands changed since the last step, simulate,
// write the bodies' transforms, then deliver the contacts and triggers of the step. Engine::Reset
// unplugs it, so call Install() again after a reset. When the world holds nothing (a new start, or
// after a scene's teardown) it starts from a fresh Bullet world, so the same inputs always give
// bit-identical results.
//
// Contacts. Two colliders, at least one of them on a body, are in contact while Bullet keeps contact
// points for them. OnContactBegin is delivered after the step in which a contact starts, OnContactEnd
// after the step in which it has had no points for kContactEndDelaySteps steps in a row (so a wheel
// that hops over a seam between floor pieces does not end and begin again), or at once at the next
// step when one of the colliders has left the world. Each side receives it: the components of its
// body's object (or of the collider's object when static), and of the collider's object if different.
// Contact::other is the other side's body object (or its static collider's object); the points'
// normals point from the other side toward this one; relativeVelocity is this side's velocity minus
// the other's. A contact whose other side has been destroyed ends silently. Events go to every live component
// of an active object that overrides the hook, enabled or not, in the order the contacts were found; ends
// before begins. Handlers may change anything (disable colliders, add bodies, destroy objects): it takes
// effect at the next step.
//
// Floor seams. A body's contact with the flat face of a static box takes the face's normal, and where
// it lies on an edge shared with another static box (co-planar floor pieces laid end to end) the normal
// of the face that is not covered, so bodies slide and roll across seams without hopping.
//
// Layers. Objects carry a layer 0..31; two colliders only touch when their layers collide (all do by
// default). Pairs of static colliders never touch, triggers never touch static colliders or other
// triggers, kinematic bodies never touch static colliders.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Collider;
class RigidBody;
namespace physics_detail {
struct World;
}

class PhysicsWorld {
public:
    static constexpr int kContactEndDelaySteps = 3;
    static constexpr std::uint32_t kAllLayers = 0xffffffffu;

    static PhysicsWorld& Get();
    // Hooks the world into the engine (physics step and scene teardown); fresh world and default
    // settings (gravity, layer table) when it holds nothing.
    static void Install();

    // Default (0, -9.81, 0). A non-finite gravity is a logged error and ignored.
    Vec3 gravity() const;
    void SetGravity(const Vec3& gravity);

    // Whether colliders on layers a and b may touch (both 0..31; others are a logged error).
    bool LayersCollide(int a, int b) const;
    // Takes effect at once, also for pairs already touching (they end at the next step).
    void SetLayersCollide(int a, int b, bool collide);

    // One physics step of `dt` seconds (what the engine calls every fixed step). dt <= 0 or non-finite
    // is ignored.
    void Step(float dt);

    // Colliders in the world whose shape contains the point / overlaps the box (half extents, rotated
    // by `rotation`), on the layers in `layerMask`, triggers included or not. Changes made since the
    // last step are taken in first. Order: as the broadphase finds them.
    std::vector<Collider*> OverlapPoint(const Vec3& point, std::uint32_t layerMask = kAllLayers,
                                        bool includeTriggers = true);
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                      const Quat& rotation = Quat(1, 0, 0, 0),
                                      std::uint32_t layerMask = kAllLayers, bool includeTriggers = true);

    int colliderCount() const; // colliders in the world
    // Collision objects in Bullet's own world (its broadphase): bodies, and colliders with an object
    // of their own, less those far while asleep (Collider::SetFarWhileAsleep).
    int broadphaseObjectCount() const;
    int bodyCount() const; // bodies in the world
    long long stepCount() const;

    // Benchmarks: while on, the time spent in Bullet's own simulation step (collision detection,
    // solver, integration; not the engine's synchronisation and contact delivery around it) is summed.
    void SetTimeBulletStep(bool on);
    double bulletStepSeconds() const;

    physics_detail::World& internal() { return *world_; }

private:
    PhysicsWorld();
    std::unique_ptr<physics_detail::World> world_;
};

} // namespace engine
