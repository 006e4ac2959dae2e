// Rigid bodies: impulses, velocity and move-to, gravity, frozen rotation, kinematic bodies, and
// colliders moving between static and a body.
#include "physics/PhysicsFixture.h"

using namespace pwtest;
using engine::Vec3;

namespace {

// Scene and stepping helpers come from PhysicsTest. The expected values throughout rest on a step
// of 0.02 s, so changing the step length means reworking the step counts and numbers below.
class BodyTest : public PhysicsTest {
protected:
    // Returns the body, not the object; tests reach the transform through rb.object(). Gravity is
    // left on, so a test that wants straight-line motion has to switch it off before stepping.
    engine::RigidBody& Ball(const std::string& name, const Vec3& at, float radius = 0.5f) {
        auto& o = engine::SceneObject::Create(name);
        o.transform.SetPosition(at);
        o.AddComponent<engine::SphereCollider>().SetRadius(radius);
        return o.AddComponent<engine::RigidBody>();
    }
};

// Compares each axis separately by absolute difference, so a tol of 0 demands exact equality. A
// failure is reported at a line in this helper, not at the calling line.
void ExpectVec(const Vec3& actual, const Vec3& expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

} // namespace

TEST_F(BodyTest, ImpulseOnABodyOfMassTwoChangesItsVelocityByHalfTheImpulse) {
    auto& rb = Ball("Body", Vec3(0, 10, 0));
    rb.SetMass(2);
    rb.SetUseGravity(false);
    Steps(1);

    rb.AddImpulse(Vec3(0, 10, 0));
    ExpectVec(rb.velocity(), Vec3(0), 0); // applied with the next step
    Steps(1);
    // 10 / mass 2 = 5.
    ExpectVec(rb.velocity(), Vec3(0, 5, 0));
    // The step updates velocity before position, so the new speed already counts in full: 10 + 5 *
    // 0.02 = 10.1.
    ExpectVec(rb.position(), Vec3(0, 10 + 5 * 0.02f, 0));

    // Impulses of one step add up and survive a velocity set in between.
    rb.AddImpulse(Vec3(2, 0, 0));
    rb.AddImpulse(Vec3(2, 0, 0));
    // Replaces the upward 5 with 1 but leaves the pending impulses alone: (2 + 2) / 2 = 2 is then
    // added on x, giving (2, 1, 0).
    rb.SetVelocity(Vec3(0, 1, 0));
    Steps(1);
    ExpectVec(rb.velocity(), Vec3(2, 1, 0));

    // With gravity the step adds its pull as well.
    rb.SetUseGravity(true);
    rb.SetVelocity(Vec3(0));
    rb.AddImpulse(Vec3(0, 10, 0));
    Steps(1);
    // Gravity is an acceleration, so mass does not divide it: 5 - 0.1962 = 4.8038.
    ExpectVec(rb.velocity(), Vec3(0, 5 - 9.81f * 0.02f, 0), 1e-4f);

    // A kinematic body ignores impulses and gravity.
    rb.SetKinematic(true);
    // The body was still rising at about 4.8 when it became kinematic. Three steps at that speed
    // would lift it by about 0.29, so this also shows that the leftover velocity no longer moves
    // it.
    const Vec3 at = rb.position();
    rb.AddImpulse(Vec3(0, 100, 0));
    Steps(3);
    ExpectVec(rb.position(), at);
}

TEST_F(BodyTest, MoveToAndTransformChangesTeleportAtTheNextStepKeepingTheVelocity) {
    auto& rb = Ball("Body", Vec3(0, 10, 0));
    rb.SetUseGravity(false);
    rb.SetVelocity(Vec3(0, 0, 10));
    Steps(1);
    ExpectVec(rb.position(), Vec3(0, 10, 0.2f));

    rb.MoveTo(Vec3(9, 9, 9));
    rb.MoveTo(Vec3(5, 1, 0)); // the last one before the step wins
    // Until a step runs, position() still reports the old place.
    ExpectVec(rb.position(), Vec3(0, 10, 0.2f));
    Steps(1);
    // The move is applied first and the step's motion follows from there, hence z = 0 + 10 * 0.02
    // = 0.2 rather than 0.
    ExpectVec(rb.position(), Vec3(5, 1, 0.2f));
    ExpectVec(rb.object().transform.position(), Vec3(5, 1, 0.2f));
    ExpectVec(rb.velocity(), Vec3(0, 0, 10));

    // Writes the transform instead of calling the body; the next step picks it up with the same
    // result as a move-to.
    rb.object().transform.SetPosition(Vec3(-3, 2, 0));
    Steps(1);
    ExpectVec(rb.position(), Vec3(-3, 2, 0.2f));
    ExpectVec(rb.velocity(), Vec3(0, 0, 10));
}

TEST_F(BodyTest, GravityIsReadableAndSettable) {
    EXPECT_EQ(world().gravity(), Vec3(0, -9.81f, 0));
    auto& rb = Ball("Body", Vec3(0, 100, 0));
    Steps(50);
    // 50 steps are one second of free fall. The tight tolerance would also expose any noticeable
    // damping.
    EXPECT_NEAR(rb.velocity().y, -9.81f, 1e-3f);

    world().SetGravity(Vec3(0, -20, 0));
    EXPECT_EQ(world().gravity(), Vec3(0, -20, 0));
    Steps(10);
    // The new gravity adds to the speed already gained: 10 * 0.02 * 20 = 4 more.
    EXPECT_NEAR(rb.velocity().y, -9.81f - 4.0f, 1e-3f);

    rb.SetUseGravity(false);
    const Vec3 v = rb.velocity();
    Steps(10);
    // Switching gravity off stops the acceleration only; the fall goes on at constant speed.
    ExpectVec(rb.velocity(), v);
}

TEST_F(BodyTest, FrozenRotationStaysExactWhenContactsPushOffCentre) {
    Floor("floor", -5, 0);
    auto make = [&](const std::string& name, float x, bool freeze) {
        auto& o = engine::SceneObject::Create(name);
        o.transform.SetPosition(Vec3(x, 2, 0.3f)); // lands with its centre beyond the floor's edge
        o.transform.SetEulerAngles(Vec3(0, 30, 0));
        o.AddComponent<engine::BoxCollider>();
        auto& rb = o.AddComponent<engine::RigidBody>();
        rb.SetFreezeRotation(freeze, freeze, freeze);
        return &o;
    };
    auto* frozen = make("Frozen", -2, true);
    auto* free = make("Free", 2, false);
    // Both boxes start with the same 30 degree turn, so q serves as the starting rotation for the
    // free one too.
    const engine::Quat q = frozen->transform.rotation();
    // The 1.5 drop takes about 28 steps, leaving the rest for the free box to tip.
    Steps(60);
    // Exact equality on purpose: even rounding drift from the contacts would fail here.
    EXPECT_EQ(frozen->transform.rotation(), q);
    EXPECT_EQ(frozen->transform.eulerAngles(), Vec3(0, 30, 0));
    EXPECT_NEAR(frozen->transform.position().y, 0.5f, 0.02f) << "rests on the edge without tipping";
    EXPECT_NE(free->transform.rotation(), q) << "an unfrozen box tips over the edge";
}

TEST_F(BodyTest, KinematicBodyMovesOnlyByMoveToAndPushesDynamicBodies) {
    Floor("floor", -10, 10);
    auto& pusher = engine::SceneObject::Create("Pusher");
    pusher.transform.SetPosition(Vec3(0, 0.5f, -3));
    pusher.AddComponent<engine::BoxCollider>();
    auto& kin = pusher.AddComponent<engine::RigidBody>();
    kin.SetKinematic(true);
    auto& rec = pusher.AddComponent<Recorder>();
    auto& crate = Box("Crate", Vec3(0, 0.5f, 0), Vec3(1));
    crate.AddComponent<engine::RigidBody>();
    Steps(5);

    // 40 moves of 0.1 take the pusher from z = -3 to 1. The facing sides start 2 apart, so it
    // meets the crate about halfway through.
    for (int i = 0; i < 40; ++i) {
        kin.MoveTo(kin.position() + Vec3(0, 0, 0.1f));
        Steps(1);
    }
    EXPECT_NEAR(kin.position().z, 1.0f, 1e-4f);
    EXPECT_EQ(kin.position().y, 0.5f) << "gravity does not pull a kinematic body";
    // The pusher's front face ends at 1.5, which puts the centre of a touching crate near 2.0; 1.8
    // leaves some slack.
    EXPECT_GT(crate.transform.position().z, 1.8f) << "pushed ahead";
    EXPECT_EQ(rec.events, std::vector<std::string>{"begin Crate"}) << "no contact with the static floor";
}

TEST_F(BodyTest, CollidersMoveBetweenStaticAndABodyAsBodiesComeAndGo) {
    Floor("floor", -5, 5);
    // A dumbbell: two child colliders make one body, resting on both.
    auto& bell = engine::SceneObject::Create("Bell");
    bell.transform.SetPosition(Vec3(0, 3, 0));
    std::vector<Recorder*> ends;
    for (float x : {-1.5f, 1.5f}) {
        auto& end = engine::SceneObject::Create("End", bell);
        end.transform.SetLocalPosition(Vec3(x, 0, 0));
        // No body exists yet at this point; the colliders are taken over when the parent gets one
        // below.
        end.AddComponent<engine::BoxCollider>();
        ends.push_back(&end.AddComponent<Recorder>());
    }
    auto& bellRb = bell.AddComponent<engine::RigidBody>();
    auto& bellRec = bell.AddComponent<Recorder>();
    Steps(80);
    EXPECT_NEAR(bell.transform.position().y, 0.5f, 0.02f);
    for (auto* c : bell.GetComponentsInChildren<engine::BoxCollider>())
        EXPECT_EQ(c->attachedBody(), &bellRb);
    // Each part's contact reaches its own object (naming it) and the body's object.
    for (Recorder* r : ends) {
        // Must be an ASSERT, since the next line reads begins[0].
        ASSERT_EQ(r->events, std::vector<std::string>{"begin floor"});
        EXPECT_EQ(&r->begins[0].thisCollider->object(), &r->object());
    }
    // One begin for each child collider, not one for the body as a whole.
    EXPECT_EQ(bellRec.Count("begin floor"), 2);

    // A static box in the air falls once a body is added to it, and stays put once it is removed.
    auto& coin = Box("Coin", Vec3(3, 4, 0), Vec3(1));
    Steps(5);
    EXPECT_EQ(coin.transform.position().y, 4.0f);
    auto& coinRb = coin.AddComponent<engine::RigidBody>();
    // A spin about the vertical axis keeps the box level, so it still lands flat with its centre
    // at 0.5.
    coinRb.SetAngularVelocity(Vec3(0, 3, 0));
    Steps(150);
    EXPECT_NEAR(coin.transform.position().y, 0.5f, 0.05f);
    coin.RemoveComponent(coinRb);
    auto* box = coin.GetComponent<engine::BoxCollider>();
    // Checked before any further step: removing the body hands the collider back to the static
    // world at once.
    EXPECT_EQ(box->attachedBody(), nullptr);
    EXPECT_TRUE(box->IsInWorld());
    auto& ball = Ball("Ball", coin.transform.position() + Vec3(0, 3, 0));
    Steps(80);
    // Centre to centre, the ball's radius of 0.5 plus half the coin's height gives 1.0.
    EXPECT_NEAR(ball.position().y, coin.transform.position().y + 1.0f, 0.05f)
        << "lands on the now static coin";

    // Re-parenting a collider under a body makes it part of that body.
    auto& loose = Box("Loose", Vec3(-3, 0.5f, 0), Vec3(1));
    loose.transform.SetParent(&bell.transform);
    Steps(1);
    EXPECT_EQ(loose.GetComponent<engine::BoxCollider>()->attachedBody(), &bellRb);
}
