// Collider shapes: sizes under scale, following the object's (and its ancestors') transform, and the
// overlap queries.
#include <cmath>
#include <functional>

#include "physics/PhysicsFixture.h"
#include "platform/physics/CapsuleCollider.h"

using namespace pwtest;
using engine::Vec3;

namespace {

// Checks where a collider's surface really lies by probing points just inside and just outside it
// with overlap queries. Each test builds objects through the fixture, changes a scale, parent,
// position, layer or shape field, and then asks the physics world which colliders cover a point or
// box. Some probes come straight after the change with no step between, so the query itself has to
// see the new state. Others first run steps, so that what the step keeps about a collider from
// earlier is tested too. The parameterised suites take a wheel radius or a shape with its expected
// points.
class ShapeTest : public PhysicsTest {};

class WheelScaleTest : public PhysicsTest, public ::testing::WithParamInterface<float> {};

} // namespace

// The game scales the wheel's collider object to (2, r, r) as the ring's radius r changes; the body
// then rests r above the floor and the collider's world radius is r.
TEST_P(WheelScaleTest, WheelColliderFollowsItsObjectScale) {
    const float r = GetParam();
    Floor("floor", -10, 10);
    Wheel w = MakeWheel(Vec3(0, 1.15f, 0), 1.15f);
    // The wheel comes to rest at radius 1.15 first, so the scale below changes a collider that is
    // already in use and not a fresh one.
    Steps(10);
    // For r = 0.95 the wheel is left 0.2 above the floor and has to drop; for r = 3.5 it suddenly
    // reaches 2.35 into the floor and has to be pushed out. The 60 steps leave time for either.
    w.colliderObject->transform.SetLocalScale(Vec3(2, r, r));
    Steps(60);
    EXPECT_NEAR(w.rb->position().y, r, 0.02f);
    EXPECT_NEAR(w.collider->worldDims().radius, r, 1e-5f);
    // Width 1 times the x scale of 2 gives a full width of 2, so half is 1 whatever r is.
    EXPECT_NEAR(w.collider->worldDims().half.x, 1.0f, 1e-5f);
    // The probes start from the height actually reached, because the 0.02 allowed above would
    // otherwise eat into their 0.05 margins.
    const float y = w.rb->position().y;
    EXPECT_TRUE(Contains(Vec3(0.9f, y + r - 0.05f, 0), w.collider));
    EXPECT_FALSE(Contains(Vec3(0, y + r + 0.05f, 0), w.collider));
    EXPECT_FALSE(Contains(Vec3(1.1f, y, 0), w.collider));
}

// 1.15 is the starting radius and so the case without a change; 0.95 shrinks the wheel and the
// other two grow it.
INSTANTIATE_TEST_SUITE_P(Radii, WheelScaleTest, ::testing::Values(0.95f, 1.15f, 2.0f, 3.5f));

namespace {
// One collider kind with its world scale and the points that pin down its surface.
struct ShapeCase {
    const char* name;
    // Adds the collider to the given object and returns that same collider. The lambdas below
    // spell out the reference return type, since a deduced one would drop the reference.
    std::function<engine::Collider&(engine::SceneObject&)> make;
    Vec3 scale;
    std::vector<Vec3> inside, outside; // in the object's frame (origin at the object, world axes)
};
// GoogleTest finds this by its name and argument type and prints the case name when a test fails.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeSizeTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};
} // namespace

TEST_P(ShapeSizeTest, ShapeSizeIsItsFieldsTimesTheWorldScale) {
    const ShapeCase& sc = GetParam();
    auto& parent = engine::SceneObject::Create("Parent");
    // The scale is split, x on the parent and y and z on the child, so the expected size comes out
    // only if the collider multiplies the scales of the whole chain. Nothing is rotated, so the
    // product is simply per axis.
    parent.transform.SetLocalScale(Vec3(sc.scale.x, 1, 1));
    auto& o = engine::SceneObject::Create("Shape", parent);
    o.transform.SetLocalScale(Vec3(1, sc.scale.y, sc.scale.z));
    engine::Collider& c = sc.make(o);
    const Vec3 at(3, 4, 5);
    parent.transform.SetPosition(at); // an ancestor moved after the collider joined
    // Compares by address, so a hit on some other collider would not count. Points are offset by
    // the parent's new position, which the child shares.
    auto hit = [&](const Vec3& p) {
        auto hits = world().OverlapPoint(at + p);
        return std::find(hits.begin(), hits.end(), &c) != hits.end();
    };
    for (const Vec3& p : sc.inside)
        EXPECT_TRUE(hit(p)) << p.x << " " << p.y << " " << p.z;
    for (const Vec3& p : sc.outside)
        EXPECT_FALSE(hit(p)) << p.x << " " << p.y << " " << p.z;
    // The probes above ran before any step; the inside points must hold again once a step has
    // processed the collider.
    Steps(1);
    for (const Vec3& p : sc.inside)
        EXPECT_TRUE(hit(p)) << "after a step";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShapeSizeTest,
                         ::testing::Values(ShapeCase{"box",
                                                     [](engine::SceneObject& o) -> engine::Collider& {
                                                         auto& b = o.AddComponent<engine::BoxCollider>();
                                                         // Size (2, 4, 6) times scale (1, 0.5, 2) is (2, 2,
                                                         // 12), so the faces lie at 1, 1 and 6 from the
                                                         // centre.
                                                         b.SetSize(Vec3(2, 4, 6));
                                                         return b;
                                                     },
                                                     Vec3(1, 0.5f, 2),
                                                     {{0.95f, 0.95f, 5.95f}, {-0.95f, -0.95f, -5.95f}},
                                                     {{1.05f, 0, 0}, {0, 1.05f, 0}, {0, 0, 6.05f}}},
                                           ShapeCase{"box_with_center",
                                                     [](engine::SceneObject& o) -> engine::Collider& {
                                                         auto& b = o.AddComponent<engine::BoxCollider>();
                                                         // The centre offset is scaled as well: 1 times 2
                                                         // puts the centre at y = 2, and the default unit box
                                                         // doubles to span y from 1 to 3. An unscaled offset
                                                         // would span 0 to 2 and miss the point at 2.95.
                                                         b.SetCenter(Vec3(0, 1, 0));
                                                         return b;
                                                     },
                                                     Vec3(2, 2, 2),
                                                     {{0, 2.95f, 0}, {0, 1.05f, 0}},
                                                     {{0, 0.95f, 0}, {0, 3.05f, 0}}},
                                           ShapeCase{"sphere_takes_the_largest_scale",
                                                     [](engine::SceneObject& o) -> engine::Collider& {
                                                         // The default radius 0.5 times the largest scale, 3,
                                                         // is 1.5 in every direction, so x = 1.4 is inside
                                                         // although the x scale is only 1. The point (1.1,
                                                         // 1.1, 0) is about 1.56 away, which a box of that
                                                         // size would still contain.
                                                         return o.AddComponent<engine::SphereCollider>();
                                                     },
                                                     Vec3(1, 3, 2),
                                                     {{0, 1.45f, 0}, {1.4f, 0, 0}},
                                                     {{0, 1.55f, 0}, {1.1f, 1.1f, 0}}},
                                           ShapeCase{"capsule_along_z",
                                                     [](engine::SceneObject& o) -> engine::Collider& {
                                                         auto& c = o.AddComponent<engine::CapsuleCollider>();
                                                         // Height follows the scale along the axis: 4 times 1
                                                         // leaves the tips at z = 2 and -2. The radius takes
                                                         // the larger scale across it: 0.5 times 2 is 1, also
                                                         // along y. The caps are therefore centred at z = 1
                                                         // and -1, and (0.75, 0, 1.75) is about 1.06 from the
                                                         // nearer centre, just outside the rounding.
                                                         c.SetHeight(4);
                                                         c.SetDirection(2);
                                                         return c;
                                                     },
                                                     Vec3(2, 1, 1),
                                                     {{0, 0, 1.95f}, {0.95f, 0, 1}, {0, 0.95f, -1}},
                                                     {{0, 0, 2.05f}, {0.75f, 0, 1.75f}, {1.05f, 0, 0}}},
                                           ShapeCase{"cylinder_along_x",
                                                     [](engine::SceneObject& o) -> engine::Collider& {
                                                         // The default radius 0.5 times 2.3 is 1.15 and the
                                                         // half width is 1. The point (0, 0.85, 0.85) is
                                                         // about 1.2 from the axis, so it tells a round
                                                         // section from a square one.
                                                         return o.AddComponent<engine::CylinderCollider>();
                                                     },
                                                     Vec3(2, 2.3f, 2.3f),
                                                     {{0.95f, 0, 1.1f}, {-0.95f, 1.1f, 0}},
                                                     {{1.05f, 0, 0}, {0, 0.85f, 0.85f}}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ShapeTest, StaticColliderFollowsRotationAndScaleOfItsAncestors) {
    auto& root = engine::SceneObject::Create("Root");
    auto& piece = engine::SceneObject::Create("Piece", root);
    auto& bar = Box("Bar", Vec3(0), Vec3(4, 1, 1));
    // The bar gets its parent after its collider exists, so the collider must pick up ancestors it
    // did not start with.
    bar.transform.SetParent(&piece.transform);
    auto* c = bar.GetComponent<engine::BoxCollider>();
    EXPECT_TRUE(Contains(Vec3(1.9f, 0, 0), c));

    root.transform.SetEulerAngles(Vec3(0, 90, 0)); // the bar now lies along z
    EXPECT_FALSE(Contains(Vec3(1.9f, 0, 0), c));
    EXPECT_TRUE(Contains(Vec3(0, 0, 1.9f), c) || Contains(Vec3(0, 0, -1.9f), c));

    // This scale acts in the piece's own frame, inside the root's rotation, so it stretches the
    // bar's length, now along z: 4 times 2 is 8, reaching 4 each way.
    piece.transform.SetLocalScale(Vec3(2, 1, 1));
    EXPECT_TRUE(Contains(Vec3(0, 0, 3.9f), c) || Contains(Vec3(0, 0, -3.9f), c));
}

// A step reads no static collider while nothing they hang from has changed; each way of changing one
// after a few such steps must still be taken in. Each case returns a point inside the bar where it
// should be now (and the bar must have left where it was).
TEST_F(ShapeTest, StaticCollidersLeftAloneStillTakeInEveryLaterChange) {
    // Bar and twin hang from piece, which hangs from root; other stands apart as a second parent.
    struct Rig {
        engine::SceneObject *root, *piece, *bar, *twin, *other;
        engine::Collider *barCollider, *twinCollider;
        // Wraps the fixture's Steps, so the case lambdas, which capture nothing, can run steps
        // between their changes.
        std::function<void(int)> steps;
    };
    struct Case {
        const char* name;
        std::function<Vec3(Rig&)> change;
    };
    const Case cases[] = {
        {"an ancestor moves",
         [](Rig& r) {
             r.root->transform.SetPosition(r.root->transform.position() + Vec3(0, 0, 10));
             return r.bar->transform.position();
         }},
        {"the parent it shares moves after the other collider left",
         [](Rig& r) {
             // The twin stops using the shared parent first, and the steps let that be taken in.
             // The piece's later move must still reach the bar, which hangs from it as before.
             r.twinCollider->SetEnabled(false);
             r.steps(2);
             r.piece->transform.SetLocalPosition(Vec3(0, 5, 0));
             return r.bar->transform.position();
         }},
        {"it leaves, comes back and its parent moves",
         [](Rig& r) {
             r.barCollider->SetEnabled(false);
             // Steps follow both the disabling and the enabling, so leaving and rejoining are
             // taken in separately and not as one change that cancels out.
             r.steps(2);
             r.barCollider->SetEnabled(true);
             r.steps(2);
             r.piece->transform.SetLocalPosition(Vec3(0, -5, 0));
             return r.bar->transform.position();
         }},
        {"it moves to a new parent, which then moves",
         [](Rig& r) {
             r.bar->transform.SetParent(&r.other->transform);
             // The new parent's move must come after the change of parent has been taken in, or
             // that change alone could account for the bar's new place.
             r.steps(2);
             r.other->transform.SetPosition(r.other->transform.position() + Vec3(0, 0, -10));
             return r.bar->transform.position();
         }},
    };
    float x = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig r{};
        r.steps = [this](int n) { Steps(n); };
        r.root = &engine::SceneObject::Create("Root");
        // x grows here before the lines below use it, giving every case its own place 20 further
        // on, since the objects of earlier cases stay in the scene.
        r.root->transform.SetPosition(Vec3(x += 20, 0, 0));
        r.piece = &engine::SceneObject::Create("Piece", *r.root);
        r.other = &engine::SceneObject::Create("Other");
        r.other->transform.SetPosition(Vec3(x, 0, 30));
        r.bar = &Box("Bar", Vec3(x, 0, 0), Vec3(1));
        r.twin = &Box("Twin", Vec3(x + 3, 0, 0), Vec3(1));
        r.bar->transform.SetParent(&r.piece->transform);
        r.twin->transform.SetParent(&r.piece->transform);
        r.barCollider = r.bar->GetComponent<engine::BoxCollider>();
        r.twinCollider = r.twin->GetComponent<engine::BoxCollider>();
        // Several steps without a change bring the colliders to the left-alone state that the case
        // then disturbs.
        Steps(3);
        const Vec3 was = r.bar->transform.position();
        ASSERT_TRUE(Contains(was, r.barCollider));
        const Vec3 now = k.change(r);
        Steps(1);
        EXPECT_TRUE(Contains(now, r.barCollider));
        EXPECT_FALSE(Contains(was, r.barCollider));
    }

    // A layer set on an object the step has long left alone.
    auto& coin = Trigger("Coin", Vec3(0, 50, 0), 0.5f);
    Steps(3);
    coin.layer = 3;
    Steps(1);
    // The point is the coin's centre, far from the bars, so an empty result means the layer mask
    // left the coin out and the next query shows it is still there.
    EXPECT_TRUE(world().OverlapPoint(Vec3(0, 50, 0), ~(1u << 3)).empty());
    EXPECT_FALSE(world().OverlapPoint(Vec3(0, 50, 0), 1u << 3).empty());
}

TEST_F(ShapeTest, OverlapQueriesFilterByLayerAndTriggers) {
    auto& floor = Floor("floor", -5, 5);
    auto& coin = Trigger("Coin", Vec3(0, 1, 0), 0.5f);
    coin.layer = 3;
    Wheel w = MakeWheel(Vec3(0, 1.15f, 3), 1.15f);
    auto* floorBox = floor.GetComponent<engine::BoxCollider>();
    auto* coinSphere = coin.GetComponent<engine::SphereCollider>();

    // The floor ends at y = 0 and the wheel begins at z = 1.85, so the coin alone covers this
    // point.
    EXPECT_EQ(world().OverlapPoint(Vec3(0, 1, 0)), std::vector<engine::Collider*>{coinSphere});
    EXPECT_TRUE(world().OverlapPoint(Vec3(0, 1, 0), engine::PhysicsWorld::kAllLayers, false).empty());
    EXPECT_TRUE(world().OverlapPoint(Vec3(0, 1, 0), ~(1u << 3)).empty());

    // The second argument holds half extents: the box spans y from -0.5 to 2.5 and z from -0.5 to
    // 3.5, touching floor, coin and wheel.
    auto all = world().OverlapBox(Vec3(0, 1, 1.5f), Vec3(0.5f, 1.5f, 2));
    // Both lists are sorted so that the comparison does not depend on the order in which the query
    // finds colliders.
    std::sort(all.begin(), all.end());
    std::vector<engine::Collider*> expected{floorBox, coinSphere, w.collider};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    EXPECT_EQ(world().OverlapBox(Vec3(0, 1, 1.5f), Vec3(0.5f, 1.5f, 2), engine::Quat(1, 0, 0, 0), 1u).size(),
              2u)
        << "layer 0 only: floor and wheel";
    EXPECT_TRUE(world().OverlapBox(Vec3(0, 10, 0), Vec3(1)).empty());
}

TEST_F(ShapeTest, CapsuleDirectionChangedAtRunTimeRebuildsTheShape) {
    auto& o = engine::SceneObject::Create("Capsule");
    auto& capsule = o.AddComponent<engine::CapsuleCollider>(); // along y, 2 long
    EXPECT_TRUE(Contains(Vec3(0, 0.9f, 0), &capsule));
    EXPECT_FALSE(Contains(Vec3(0.9f, 0, 0), &capsule));
    // No step runs before the next probes, so the new direction must show in queries at once. With
    // radius 0.5, a point 0.9 out is inside only along the capsule's axis.
    capsule.SetDirection(0);
    EXPECT_FALSE(Contains(Vec3(0, 0.9f, 0), &capsule));
    EXPECT_TRUE(Contains(Vec3(0.9f, 0, 0), &capsule));
    EXPECT_EQ(capsule.worldDims().axis, 0);
}
