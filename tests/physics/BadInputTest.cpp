// Bad input to bodies, colliders and the world is logged and clamped or ignored: never a crash, never
// a body lost from the world.
#include <cmath>
#include <functional>
#include <limits>

#include "physics/PhysicsFixture.h"

using namespace pwtest;
using engine::LogLevel;
using engine::Vec3;

namespace {

// NaN compares false with everything, so a plain range check such as x < min lets it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The two bodies a case may disturb, passed to both its apply and its check. The pointers own
// nothing: the components belong to their scene objects.
struct Scene {
    PhysicsTest::Wheel wheel;
    engine::RigidBody* crate;
};

struct BadCase {
    const char* name;
    // The count for this level has to rise. Warning goes with bad scales and with zero or negative
    // masses, Info with a body that has no collider, Error with the rest.
    LogLevel level;
    std::function<void(Scene&)> apply;
    std::function<void(Scene&)> check; // optional, after the steps
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase;
// failures then show the case's name instead of raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInputTest : public PhysicsTest, public ::testing::WithParamInterface<BadCase> {};

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

TEST_P(BadInputTest, IsLoggedAndNeverLosesABody) {
    const BadCase& bc = GetParam();
    Floor("floor", -20, 20);
    Scene s{MakeWheel(Vec3(0, 1.15f, 0), 1.15f), nullptr};
    // The crate spans x 2.5 to 3.5, clear of the wheel even when a case makes the wheel's radius
    // 2, so neither body pushes the other.
    auto& crate = Box("Crate", Vec3(3, 0.5f, 0), Vec3(1));
    s.crate = &crate.AddComponent<engine::RigidBody>();
    Steps(5);

    // Both counts are taken after the scene has settled, so messages from building it cannot pass
    // for the case's own.
    const int before = engine::LogCount(bc.level);
    const int bodies = world().bodyCount();
    bc.apply(s);
    Steps(60);
    EXPECT_GT(engine::LogCount(bc.level), before) << "logged";
    // At least, not equal: body_without_collider adds a third body.
    EXPECT_GE(world().bodyCount(), bodies);
    // Both bodies are checked whichever one was disturbed, so a bad value that spreads through the
    // world is caught too.
    for (engine::RigidBody* rb : {s.wheel.rb, s.crate}) {
        EXPECT_TRUE(rb->IsInWorld());
        EXPECT_TRUE(Finite(rb->position()));
        EXPECT_TRUE(Finite(rb->velocity()));
        EXPECT_TRUE(Finite(rb->object().transform.position()));
        EXPECT_GT(rb->position().y, -0.1f) << "has not fallen through the floor";
    }
    // A case that gives nullptr leaves the function empty, and calling an empty std::function
    // throws.
    if (bc.check) bc.check(s);
}

// Some values here are finite but still refused: 1e20 as a position, and 1e30 as a speed, after
// which the crate is back in place. Others are brought into range: a scale of -2 counts as 2, so
// the wheel rests with its centre at y 2 instead of 1.15, and a mass of 0 becomes kMinMass.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadCase{"zero_scale", LogLevel::Warning,
                [](Scene& s) { s.wheel.colliderObject->transform.SetLocalScale(Vec3(0)); },
                [](Scene& s) { EXPECT_GT(s.wheel.collider->worldDims().radius, 0.0f); }},
        BadCase{
            "negative_scale", LogLevel::Warning,
            [](Scene& s) { s.wheel.colliderObject->transform.SetLocalScale(Vec3(-2, -2, -2)); },
            [](Scene& s) { EXPECT_NEAR(s.wheel.rb->position().y, 2.0f, 0.02f) << "as its absolute value"; }},
        BadCase{"nan_scale", LogLevel::Warning,
                [](Scene& s) { s.wheel.colliderObject->transform.SetLocalScale(Vec3(kNaN, 1.15f, 1.15f)); },
                nullptr},
        BadCase{"nan_velocity", LogLevel::Error, [](Scene& s) { s.wheel.rb->SetVelocity(Vec3(kNaN, 0, 17)); },
                [](Scene& s) {
                    // The z part, 17, is finite; applied alone it would have carried the wheel
                    // away along z during the 60 steps.
                    EXPECT_NEAR(s.wheel.rb->position().z, 0.0f, 0.01f) << "the whole set was ignored";
                }},
        BadCase{"infinite_angular_velocity", LogLevel::Error,
                [](Scene& s) { s.crate->SetAngularVelocity(Vec3(0, kInf, 0)); }, nullptr},
        BadCase{"infinite_impulse", LogLevel::Error, [](Scene& s) { s.crate->AddImpulse(Vec3(0, kInf, 0)); },
                nullptr},
        BadCase{"nan_move_to", LogLevel::Error, [](Scene& s) { s.wheel.rb->MoveTo(Vec3(kNaN)); }, nullptr},
        BadCase{"far_move_to", LogLevel::Error, [](Scene& s) { s.wheel.rb->MoveTo(Vec3(0, 1.15f, 1e20f)); },
                nullptr},
        BadCase{"nan_mass", LogLevel::Error, [](Scene& s) { s.crate->SetMass(kNaN); },
                [](Scene& s) { EXPECT_EQ(s.crate->mass(), 1.0f); }},
        BadCase{"zero_mass", LogLevel::Warning, [](Scene& s) { s.crate->SetMass(0); },
                [](Scene& s) { EXPECT_EQ(s.crate->mass(), engine::RigidBody::kMinMass); }},
        BadCase{"negative_mass", LogLevel::Warning, [](Scene& s) { s.crate->SetMass(-5); }, nullptr},
        BadCase{"nan_body_transform", LogLevel::Error,
                [](Scene& s) { s.wheel.object->transform.SetPosition(Vec3(kNaN, 0, 0)); }, nullptr},
        BadCase{"runaway_velocity", LogLevel::Error,
                [](Scene& s) { s.crate->SetVelocity(Vec3(0, 0, 1e30f)); },
                [](Scene& s) { EXPECT_NEAR(s.crate->position().z, 0.0f, 0.01f) << "back where it was"; }},
        BadCase{"body_without_collider", LogLevel::Info,
                [](Scene& s) {
                    auto& o = engine::SceneObject::Create("Bare");
                    o.transform.SetPosition(Vec3(0, 2, 0));
                    // The kick only delays the fall: at mass 1 it gives a speed of 3, which lifts
                    // the body by 3 * 3 / (2 * 9.81), about 0.46, before it comes down.
                    o.AddComponent<engine::RigidBody>().AddImpulse(Vec3(0, 3, 0));
                    (void)s;
                },
                [](Scene&) {
                    // Looked up by name because Scene has no pointer to it; for the same reason
                    // the test's own loop skips this body, and its place in the world is checked
                    // here.
                    auto* bare = engine::SceneObject::FindByName("Bare")->GetComponent<engine::RigidBody>();
                    EXPECT_TRUE(bare->IsInWorld());
                    EXPECT_LT(bare->position().y, 0.0f) << "it falls through everything";
                }},
        BadCase{"nan_gravity", LogLevel::Error,
                [](Scene&) { engine::PhysicsWorld::Get().SetGravity(Vec3(0, kNaN, 0)); },
                [](Scene&) { EXPECT_EQ(engine::PhysicsWorld::Get().gravity(), Vec3(0, -9.81f, 0)); }},
        BadCase{"nan_box_size", LogLevel::Error,
                [](Scene& s) { s.crate->object().GetComponent<engine::BoxCollider>()->SetSize(Vec3(kNaN)); },
                nullptr},
        BadCase{"bad_layer", LogLevel::Error,
                [](Scene&) { engine::PhysicsWorld::Get().SetLayersCollide(40, 0, false); }, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });
