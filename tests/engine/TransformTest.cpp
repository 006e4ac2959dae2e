/*
 * Checks the transform maths of scene objects, then three small engine services: events, the
 * main-thread queue and random numbers. The transform tests set local or world values on objects,
 * alone or in a parent chain, and compare what the getters derive with hand-worked vectors or with
 * a matrix product computed afresh. The service tests build their own state and share only the
 * headless game, whose frames also drain the queue.
 */
#include <functional>
#include <thread>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Event.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Random.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace {

class TransformTest : public HeadlessGame {};

// The tolerance is absolute and applies to each component separately, which suits the small
// coordinates used here.
void ExpectVecNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, EulerRoundTripsThroughQuaternions) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {80, 200, 350}, {359, 1, 181}, {30, 90, 45}};
    for (Vec3 e : cases) {
        const Quat q = EulerToQuat(e);
        // The angles may come back as a different triple for the same rotation, so the comparison
        // is made between quaternions.
        const Quat back = EulerToQuat(QuatToEuler(q));
        // q and -q are the same rotation, so a dot product of -1 is as good a match as 1.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // The order is z, then x, then y: a yaw of 90 turns +z into +x.
    ExpectVecNear(EulerToQuat({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
    ExpectVecNear(EulerToQuat({0, 0, 90}) * Vec3(1, 0, 0), {0, 1, 0});
}

TEST_F(TransformTest, EulerGettersNormaliseAndRememberExactAngles) {
    auto& o = SceneObject::Create("o");
    o.transform.SetLocalEulerAngles({-5, 365, 720});
    // Each angle is wrapped into one turn: -5 + 360 = 355, 365 - 360 = 5, and 720 is two whole
    // turns, so 0.
    EXPECT_EQ(o.transform.localEulerAngles(), Vec3(355, 5, 0));
    float z = 0;
    // Six steps of 0.5 add up to exactly 3 in a float, so any difference would come from working
    // the angle out of the quaternion rather than returning the one that was set.
    for (int i = 0; i < 6; ++i) {
        z += 0.5f;
        o.transform.SetLocalEulerAngles({0, 0, z});
    }
    EXPECT_EQ(o.transform.localEulerAngles().z, 3.0f); // exactly, not 2.9999998
    o.transform.SetEulerAngles({0, 5, -5});
    EXPECT_EQ(o.transform.eulerAngles(), Vec3(0, 5, 355));
    o.transform.SetLocalEulerAngles({0, 0, 0});
    o.transform.Rotate(Vec3(1, 0, 0), 10.0f); // changed another way: computed again
    EXPECT_NEAR(o.transform.localEulerAngles().x, 10.0f, 1e-3f);
}

TEST_F(TransformTest, SetParentKeepsOrMovesTheWorldPosition) {
    auto& p = SceneObject::Create("p");
    p.transform.SetPosition({10, 0, 0});
    p.transform.SetLocalEulerAngles({0, 90, 0});
    p.transform.SetLocalScale({2, 2, 2});
    auto& a = SceneObject::Create("a");
    a.transform.SetPosition({1, 2, 3});
    // With true the world values stay and the local ones are recomputed: under a parent scaled by
    // 2 the local scale must become 0.5 for the world scale to remain 1.
    a.transform.SetParent(&p.transform, true);
    ExpectVecNear(a.transform.position(), {1, 2, 3});
    ExpectVecNear(a.transform.lossyScale(), {1, 1, 1});
    auto& b = SceneObject::Create("b");
    b.transform.SetPosition({1, 0, 0});
    // With false the local values stay and the world ones change: (1, 0, 0) is doubled to (2, 0,
    // 0), turned by the yaw of 90 to (0, 0, -2), then shifted by the parent's (10, 0, 0).
    b.transform.SetParent(&p.transform, false);
    ExpectVecNear(b.transform.localPosition(), {1, 0, 0});
    ExpectVecNear(b.transform.position(), {10, 0, -2}); // local x turned by the parent's yaw, doubled
    p.transform.SetParent(&b.transform);                // a cycle is refused
    EXPECT_EQ(p.transform.parent(), nullptr);
}

// World values are cached: after every kind of change anywhere up the chain, a child read before
// the change reads what a fresh computation gives, bit for bit.
TEST_F(TransformTest, CachedWorldValuesFollowEveryChangeUpTheChain) {
    auto& root = SceneObject::Create("root");
    auto& mid = SceneObject::Create("mid", root);
    auto& leaf = SceneObject::Create("leaf", mid);
    auto& other = SceneObject::Create("other");
    root.transform.SetPosition({1, 2, 3});
    mid.transform.SetLocalPosition({0, 1, 0});
    leaf.transform.SetLocalPosition({0, 0, 2});
    other.transform.SetPosition({-5, 0, 0});
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The order matters, as each change acts on the state left by the ones before it: moving
    // `other` reaches the leaf only because mid was put under it one entry earlier.
    const std::vector<Change> changes = {
        {"root moves",
         [&] {
             root.transform.SetPosition({4, 0, 0});
         }},
        {"root turns locally",
         [&] {
             root.transform.SetLocalRotation(AngleAxis(30, {0, 1, 0}));
         }},
        {"root scales",
         [&] {
             root.transform.SetLocalScale({2, 1, 1});
         }},
        {"mid turns by Euler",
         [&] {
             mid.transform.SetLocalEulerAngles({10, 20, 30});
         }},
        {"mid rotates about itself", [&] { mid.transform.Rotate(Vec3(0, 45, 0)); }},
        {"mid rotates about an axis", [&] { mid.transform.Rotate(Vec3(1, 0, 0), 15.0f); }},
        {"mid looks at a point", [&] { mid.transform.LookAt(Vec3(9, 9, 9)); }},
        {"mid's world rotation is set",
         [&] {
             mid.transform.SetRotation(AngleAxis(70, {0, 0, 1}));
         }},
        {"mid moves to another parent", [&] { mid.transform.SetParent(&other.transform, false); }},
        {"the new parent moves",
         [&] {
             other.transform.SetPosition({0, 7, 0});
         }},
        {"mid is detached", [&] { mid.transform.SetParent(nullptr, true); }},
        {"leaf moves in world space",
         [&] {
             leaf.transform.SetPosition({3, 3, 3});
         }},
    };
    // The reads before each change are essential: without them nothing would be cached, and a
    // missed invalidation would go unnoticed.
    for (const Change& c : changes) {
        (void)leaf.transform.position(); // fills the caches
        (void)leaf.transform.rotation();
        (void)leaf.transform.worldToLocal();
        c.apply();
        Mat4 world = leaf.transform.localMatrix();
        Quat rot = leaf.transform.localRotation();
        // Climbs from the leaf to the root, putting each parent's matrix on the left, so a point
        // goes through the leaf's local transform first and the root's last.
        for (Transform* t = leaf.transform.parent(); t; t = t->parent()) {
            const Mat4 local = glm::scale(glm::translate(Mat4(1.0f), t->localPosition()) *
                                              glm::mat4_cast(t->localRotation()),
                                          t->localScale());
            world = local * world;
            rot = t->localRotation() * rot;
        }
        // These are exact comparisons, so Transform has to multiply in the same order and grouping
        // as the loop above; an equivalent formula that rounds differently would fail here.
        EXPECT_TRUE(leaf.transform.localToWorld() == world) << c.what;
        EXPECT_TRUE(leaf.transform.position() == Vec3(world[3])) << c.what;
        EXPECT_TRUE(leaf.transform.rotation() == rot) << c.what;
        EXPECT_TRUE(leaf.transform.worldToLocal() == glm::inverse(world)) << c.what;
    }
}

TEST_F(TransformTest, LookAtPointsForward) {
    auto& o = SceneObject::Create("o");
    o.transform.SetPosition({0, 0, 0});
    // Facing +x from the origin is a yaw of 90, which carries the right axis from +x to -z and
    // leaves up alone.
    o.transform.LookAt(Vec3(5, 0, 0));
    ExpectVecNear(o.transform.forward(), {1, 0, 0});
    ExpectVecNear(o.transform.up(), {0, 1, 0});
    ExpectVecNear(o.transform.right(), {0, 0, -1});
}

TEST_F(TransformTest, EventRaiseUsesTheHandlersPresentAtItsStart) {
    Event<int> ev;
    std::vector<int> seen;
    int second = 0;
    ev.Subscribe([&](int v) {
        seen.push_back(v);
        // Subscribes a second handler from inside a raise, once only: the stored id must be
        // non-zero for the guard to hold. Raise(1) leaves the newcomer out and gives 1; Raise(2)
        // calls both and gives 2, then 102.
        if (!second) second = ev.Subscribe([&](int w) { seen.push_back(100 + w); });
    });
    ev.Raise(1);
    ev.Raise(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 102}));
    // With the second handler gone the last value is 3; had it stayed, it would be 103.
    ev.Unsubscribe(second);
    ev.Raise(3);
    EXPECT_EQ(seen.back(), 3);

    // Many threads subscribing at once lose no handler.
    Event<> shared;
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                shared.Subscribe([] {});
        });
    // All threads must be joined before the count is read: 8 threads times 200 handlers make 1600.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared.Count(), 1600u);
}

TEST_F(TransformTest, MainThreadQueueDrainsAtFrameEnd) {
    int ran = 0;
    // Joining first proves that the call has already been queued, so a count of 0 means it waits
    // for the frame instead of running on the worker thread.
    std::thread([&] { RunOnMainThread([&] { ++ran; }); }).join();
    EXPECT_EQ(ran, 0);
    Frames(1);
    EXPECT_EQ(ran, 1);
}

TEST_F(TransformTest, RandomRangesAndSeeding) {
    Random::Seed(7);
    // The starting extremes lie outside both ranges, so the first draw replaces them.
    int lo = 100, hi = -100;
    float flo = 10, fhi = -10;
    // With 20000 draws from three values, missing 0 or 2 is practically impossible, so both ends
    // can be checked exactly. The float extremes are only checked against their bounds.
    for (int i = 0; i < 20000; ++i) {
        const int v = Random::Range(0, 3);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float f = Random::Range(-1.0f, 1.0f);
        flo = std::min(flo, f);
        fhi = std::max(fhi, f);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 2); // upper bound excluded
    EXPECT_GE(flo, -1.0f);
    EXPECT_LE(fhi, 1.0f);
    // An empty range returns its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::Seed(7);
    const int a = Random::Range(0, 1000);
    // Seeding again restarts the sequence, so the first draw repeats whatever was drawn before.
    Random::Seed(7);
    EXPECT_EQ(Random::Range(0, 1000), a);
}

} // namespace
