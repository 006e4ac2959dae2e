// Physics materials: combine rules, and a bouncy material swapped in and out at run time.
#include "physics/PhysicsFixture.h"

using namespace pwtest;
using engine::PhysicsMaterial;
using engine::Vec3;
using Combine = engine::PhysicsMaterial::Combine;

TEST(PhysicsMaterialTest, CombineTakesTheRuleThatWins) {
    struct Case {
        Combine a, b;
        float expected;
    };
    // x = 0.2 under rule a, y = 0.8 under rule b.
    const Case cases[] = {
        {Combine::Average, Combine::Average, 0.5f},   {Combine::Minimum, Combine::Average, 0.2f},
        {Combine::Average, Combine::Multiply, 0.16f}, {Combine::Multiply, Combine::Minimum, 0.16f},
        {Combine::Maximum, Combine::Minimum, 0.8f},   {Combine::Average, Combine::Maximum, 0.8f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PhysicsMaterial::CombineValues(0.2f, c.a, 0.8f, c.b), c.expected, 1e-6f)
            << int(c.a) << " " << int(c.b);
    EXPECT_EQ(PhysicsMaterial::CombineValues(-1.0f, Combine::Maximum, NAN, Combine::Average), 0.0f);
}

namespace {

// Remembers the top of each flight of the ball, and optionally clears its collider's material when a
// contact ends (as the game does when the wheel leaves a trampoline).
struct BounceWatch : engine::Component {
    engine::RigidBody* rb = nullptr;
    engine::Collider* collider = nullptr;
    bool clearOnEnd = false;
    std::vector<float> apexes;
    float lastVy = 0;
    void FixedUpdate() override {
        const float vy = rb->velocity().y;
        if (lastVy > 0 && vy <= 0) apexes.push_back(rb->position().y);
        lastVy = vy;
    }
    void OnContactEnd(const engine::Contact&) override {
        if (clearOnEnd) collider->SetMaterial(nullptr);
    }
};

struct BounceCase {
    const char* name;
    bool bouncyBeforeLanding;
    bool clearOnEnd;
    bool firstHigh, secondHigh;
};
void PrintTo(const BounceCase& c, std::ostream* os) {
    *os << c.name;
}

class BounceTest : public PhysicsTest, public ::testing::WithParamInterface<BounceCase> {};

} // namespace

TEST_P(BounceTest, MaterialSwappedInBeforeALandingChangesTheBounce) {
    const BounceCase bc = GetParam();
    Floor("floor", -5, 5);
    auto& ball = engine::SceneObject::Create("Ball");
    ball.transform.SetPosition(Vec3(0, 5, 0));
    auto& sphere = ball.AddComponent<engine::SphereCollider>();
    auto& rb = ball.AddComponent<engine::RigidBody>();
    auto& watch = ball.AddComponent<BounceWatch>();
    watch.rb = &rb;
    watch.collider = &sphere;
    watch.clearOnEnd = bc.clearOnEnd;
    Steps(10);
    if (bc.bouncyBeforeLanding) {
        auto bouncy = std::make_shared<PhysicsMaterial>();
        bouncy->bounciness = 0.9f;
        bouncy->bounceCombine = Combine::Maximum;
        sphere.SetMaterial(bouncy);
    }
    Steps(300);
    // An apex is the top of a flight after a landing; a landing without a bounce gives none (or a
    // tiny one at rest height).
    auto apex = [&](size_t i) { return i < watch.apexes.size() ? watch.apexes[i] : 0.5f; };
    auto high = [](float a) { return a > 2.5f; }; // dropped from 4.5 above the floor
    EXPECT_EQ(high(apex(0)), bc.firstHigh) << apex(0);
    EXPECT_EQ(high(apex(1)), bc.secondHigh) << apex(1);
    if (!bc.firstHigh) {
        for (float a : watch.apexes)
            EXPECT_LT(a, 0.6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Swaps, BounceTest,
                         ::testing::Values(BounceCase{"no_material", false, false, false, false},
                                           BounceCase{"bouncy_kept", true, false, true, true},
                                           BounceCase{"bouncy_cleared_after_first_bounce", true, true, true,
                                                      false}),
                         [](const auto& p) { return std::string(p.param.name); });

class MaterialTest : public PhysicsTest {};

TEST_F(MaterialTest, MaterialSetInsideTheBeginHandlerActsOnTheNextImpactOnly) {
    // The trampoline rule: on contact, swap in the bouncy material and throw the wheel up.
    struct Trampoline : engine::Component {
        engine::RigidBody* rb = nullptr;
        engine::Collider* collider = nullptr;
        engine::PhysicsMaterialRef bouncy;
        int hits = 0;
        void OnContactBegin(const engine::Contact& c) override {
            if (c.other->tag != "trampoline" || hits++) return;
            collider->SetMaterial(bouncy);
            rb->AddImpulse(Vec3(0, 5, 0));
        }
    };
    Floor("pad", -5, 5, 0.0f, "trampoline");
    auto& ball = engine::SceneObject::Create("Ball");
    ball.transform.SetPosition(Vec3(0, 3, 0));
    auto& sphere = ball.AddComponent<engine::SphereCollider>();
    auto& rb = ball.AddComponent<engine::RigidBody>();
    auto& t = ball.AddComponent<Trampoline>();
    t.rb = &rb;
    t.collider = &sphere;
    t.bouncy = std::make_shared<PhysicsMaterial>();
    t.bouncy->bounciness = 1.0f;
    t.bouncy->bounceCombine = Combine::Maximum;
    auto& watch = ball.AddComponent<BounceWatch>();
    watch.rb = &rb;
    watch.collider = &sphere;
    Steps(200);
    ASSERT_GE(watch.apexes.size(), 2u);
    // The first landing (from 3) does not bounce: only the impulse of 5 lifts the ball, about 1.2 above
    // its rest height. The second landing, under the bouncy material, rises about as high again.
    EXPECT_GT(watch.apexes[0], 1.4f);
    EXPECT_LT(watch.apexes[0], 1.9f);
    EXPECT_GT(watch.apexes[1], watch.apexes[0] - 0.3f);
}
