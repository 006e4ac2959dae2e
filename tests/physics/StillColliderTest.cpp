// Still static colliders: one whose object is put to sleep stays in the world where it lies (parked),
// solid but deaf to contacts, until its object wakes; every other way out takes it out of the world.
#include <functional>

#include "physics/PhysicsFixture.h"

using namespace pwtest;
using engine::Vec3;

namespace {

class StillColliderTest : public PhysicsTest {};

TEST_F(StillColliderTest, AsleepItStaysSolidButHearsNothingAndWakesWhereItWas) {
    auto& floor = Floor("Floor", -5, 5);
    auto& rec = floor.AddComponent<Recorder>();
    auto* collider = floor.GetComponent<engine::BoxCollider>();
    Steps(1);
    collider->SetStill(true);
    const int inWorld = world().colliderCount();
    floor.SetActive(false);
    EXPECT_TRUE(collider->IsParked());
    EXPECT_TRUE(collider->IsInWorld());
    EXPECT_EQ(world().colliderCount(), inWorld);

    // A crate dropped on it lands and rests: the floor is still there.
    auto& crate = Box("Crate", Vec3(0, 2, 0), Vec3(1, 1, 1));
    auto& body = crate.AddComponent<engine::RigidBody>();
    auto& crateRec = crate.AddComponent<Recorder>();
    Steps(120);
    EXPECT_NEAR(body.position().y, 0.5f, 0.05f);
    EXPECT_EQ(crateRec.Count("begin Floor"), 1);
    EXPECT_TRUE(rec.events.empty()) << "a sleeping object gets no events";

    floor.SetActive(true);
    EXPECT_FALSE(collider->IsParked());
    EXPECT_TRUE(collider->IsInWorld());
    collider->SetStill(false);
    Steps(5);
    EXPECT_NEAR(body.position().y, 0.5f, 0.05f);
    EXPECT_EQ(crateRec.Count("end Floor"), 0) << "the contact went on through the wake";
}

TEST_F(StillColliderTest, EveryOtherWayOutLeavesTheWorld) {
    struct Case {
        const char* name;
        bool still;
        bool destroys;
        std::function<void(engine::SceneObject&, engine::BoxCollider&)> after; // run while it sleeps
    };
    const Case cases[] = {
        {"not still: put to sleep", false, false, nullptr},
        {"still, then the mark lifted while asleep", true, false,
         [](engine::SceneObject&, engine::BoxCollider& c) { c.SetStill(false); }},
        {"still, then the collider disabled while asleep", true, false,
         [](engine::SceneObject&, engine::BoxCollider& c) { c.SetEnabled(false); }},
        {"still, then the object destroyed while asleep", true, true,
         [](engine::SceneObject& o, engine::BoxCollider&) { engine::SceneObject::Destroy(o); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto& o = Floor("Floor", -5, 5);
        auto& c = *o.GetComponent<engine::BoxCollider>();
        Steps(1);
        const int before = world().colliderCount();
        c.SetStill(k.still);
        o.SetActive(false);
        if (k.after) k.after(o, c);
        Steps(1);
        EXPECT_EQ(world().colliderCount(), before - 1);
        if (k.destroys) continue;
        EXPECT_FALSE(c.IsParked());
        EXPECT_FALSE(c.IsInWorld());
        engine::SceneObject::Destroy(o);
        Steps(1);
    }
}

} // namespace
