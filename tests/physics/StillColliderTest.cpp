// Still static colliders: one whose object is put to sleep stays in the world where it lies (parked),
// solid but deaf to contacts, until its object wakes; every other way out takes it out of the world.
// Marked far while asleep, a parked collider touches nothing at all until it wakes.
#include <functional>

#include "physics/PhysicsFixture.h"

using namespace pwtest;
using engine::Vec3;

namespace {

// Each test lays a floor, steps once, marks its box collider and puts the object to sleep with
// SetActive(false). The outcome is then judged from two sides: the parked and in-world flags with
// the world's collider count, and what a crate dropped from above does. Two tests follow one floor
// through sleep and wake; the other two run a table of actions, each applied while the floor
// sleeps. Table rounds share one world, so each round counts relative to its own start and
// destroys what it made.
class StillColliderTest : public PhysicsTest {};

TEST_F(StillColliderTest, AsleepItStaysSolidButHearsNothingAndWakesWhereItWas) {
    auto& floor = Floor("Floor", -5, 5);
    auto& rec = floor.AddComponent<Recorder>();
    auto* collider = floor.GetComponent<engine::BoxCollider>();
    Steps(1);
    collider->SetStill(true);
    // Counted while the floor is awake, so an equal count after the sleep shows the collider was
    // neither taken out nor added twice.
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
    // The crate is one unit high and the floor's top lies at y 0, so a resting crate has its
    // centre at 0.5.
    EXPECT_NEAR(body.position().y, 0.5f, 0.05f);
    EXPECT_EQ(crateRec.Count("begin Floor"), 1);
    EXPECT_TRUE(rec.events.empty()) << "a sleeping object gets no events";

    floor.SetActive(true);
    EXPECT_FALSE(collider->IsParked());
    EXPECT_TRUE(collider->IsInWorld());
    // Lifting the mark on an awake collider must change nothing; the same call during sleep takes
    // the collider out, as the next test checks.
    collider->SetStill(false);
    Steps(5);
    EXPECT_NEAR(body.position().y, 0.5f, 0.05f);
    EXPECT_EQ(crateRec.Count("end Floor"), 0) << "the contact went on through the wake";
}

TEST_F(StillColliderTest, EveryOtherWayOutLeavesTheWorld) {
    // A null action means the sleep alone is the way out. With destroys set, the object and
    // collider references are dead once the action has run.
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
        // Includes this round's floor, so one less means exactly that floor has left.
        const int before = world().colliderCount();
        c.SetStill(k.still);
        o.SetActive(false);
        if (k.after) k.after(o, c);
        Steps(1);
        EXPECT_EQ(world().colliderCount(), before - 1);
        // The flag checks and the second Destroy below would touch an object that is already gone.
        if (k.destroys) continue;
        EXPECT_FALSE(c.IsParked());
        EXPECT_FALSE(c.IsInWorld());
        engine::SceneObject::Destroy(o);
        Steps(1);
    }
}

TEST_F(StillColliderTest, FarWhileAsleepItTouchesNothingAndComesBackWhereItWas) {
    auto& floor = Floor("Floor", -5, 5);
    auto& rec = floor.AddComponent<Recorder>();
    auto& collider = *floor.GetComponent<engine::BoxCollider>();
    Steps(1);
    const int inWorld = world().colliderCount();
    collider.SetStill(true);
    // The two marks do different work: still keeps the collider in the world, far only stops it
    // touching anything while parked.
    collider.SetFarWhileAsleep(true);
    floor.SetActive(false);
    EXPECT_TRUE(collider.IsParked());
    EXPECT_TRUE(collider.IsInWorld());
    EXPECT_EQ(world().colliderCount(), inWorld);

    // Out of the broadphase: a crate falls through where the floor lies, and nobody hears of it.
    auto& crate = Box("Crate", Vec3(0, 2, 0), Vec3(1, 1, 1));
    auto& body = crate.AddComponent<engine::RigidBody>();
    auto& crateRec = crate.AddComponent<Recorder>();
    Steps(60);
    // A crate held by the floor would stop at 0.5, so a centre below -1 is well past any settling
    // error.
    EXPECT_LT(body.position().y, -1.0f);
    EXPECT_EQ(crateRec.Count("begin Floor"), 0);
    EXPECT_TRUE(rec.events.empty());

    // Awake, it is back where it lay: a crate dropped on it rests on it.
    floor.SetActive(true);
    EXPECT_FALSE(collider.IsParked());
    // The first crate has already fallen below the floor, so only a new one can show that the
    // floor is solid again.
    auto& second = Box("Second", Vec3(0, 2, 0), Vec3(1, 1, 1));
    auto& secondBody = second.AddComponent<engine::RigidBody>();
    auto& secondRec = second.AddComponent<Recorder>();
    Steps(120);
    EXPECT_NEAR(secondBody.position().y, 0.5f, 0.05f);
    EXPECT_EQ(secondRec.Count("begin Floor"), 1);
}

TEST_F(StillColliderTest, FarWhileAsleepEveryWayBackOrOutIsClean) {
    // Both results are checked because a far parked collider is in the world without being solid;
    // every action here has to end that split, so the two agree in each row.
    struct Case {
        const char* name;
        std::function<void(engine::SceneObject&, engine::BoxCollider&)> asleep; // run while it sleeps
        bool solid;                                                             // it pushes bodies afterwards
        bool inWorld;
    };
    const Case cases[] = {
        {"the far mark lifted: solid again, still asleep",
         [](engine::SceneObject&, engine::BoxCollider& c) { c.SetFarWhileAsleep(false); }, true, true},
        {"the still mark lifted: out of the world",
         [](engine::SceneObject&, engine::BoxCollider& c) { c.SetStill(false); }, false, false},
        {"disabled: out of the world",
         [](engine::SceneObject&, engine::BoxCollider& c) { c.SetEnabled(false); }, false, false},
        {"moved while asleep, then woken: solid where it now lies",
         [](engine::SceneObject& o, engine::BoxCollider&) {
             // The shift is small enough that a crate dropped at z 0 still lands on the floor.
             o.transform.SetPosition(o.transform.position() + Vec3(0, 0, 0.5f));
             o.SetActive(true);
         },
         true, true},
        {"destroyed", [](engine::SceneObject& o, engine::BoxCollider&) { engine::SceneObject::Destroy(o); },
         false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto& o = Floor("Floor", -5, 5);
        // Unlike the plain reference, this handle tests false once the object is destroyed, which
        // the cleanup at the end of the round relies on.
        const engine::Ref<engine::SceneObject> floor(&o);
        auto& c = *o.GetComponent<engine::BoxCollider>();
        Steps(1);
        const int before = world().colliderCount();
        c.SetStill(true);
        c.SetFarWhileAsleep(true);
        o.SetActive(false);
        // Lets the world step once with the collider parked far, so the action meets a settled
        // state and not one set in the same step.
        Steps(1);
        k.asleep(o, c);
        Steps(1);
        EXPECT_EQ(world().colliderCount(), before - (k.inWorld ? 0 : 1));
        // Made only after the count has been compared, since its own collider would raise the
        // number.
        auto& crate = Box("Crate", Vec3(0, 2, 0), Vec3(1, 1, 1));
        auto& body = crate.AddComponent<engine::RigidBody>();
        Steps(90);
        if (k.solid)
            EXPECT_NEAR(body.position().y, 0.5f, 0.05f);
        else
            EXPECT_LT(body.position().y, -1.0f);
        // In a solid round the crate is still resting on the floor; left behind, either one could
        // catch the next round's crate.
        engine::SceneObject::Destroy(crate);
        if (floor) engine::SceneObject::Destroy(*floor);
        Steps(1);
    }
}

} // namespace
