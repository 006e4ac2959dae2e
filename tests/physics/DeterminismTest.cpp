// The same inputs give bit-identical results: a scripted 10,000-step level (steering, jumps on
// trampolines with a material swap, pick-ups, side walls, falling crates, radius changes, teleports)
// is played twice, each time in a freshly loaded scene, and every step's state is compared bit for bit.
#include <cmath>
#include <cstring>

#include "physics/PhysicsFixture.h"
#include "platform/engine/Scene.h"
#include "platform/physics/PhysicsInternal.h"

using namespace pwtest;
using engine::Vec3;

namespace {

constexpr int kSteps = 10000;

struct Trace {
    std::vector<std::uint32_t> bits;
    std::vector<std::string> events;
    int steps = 0;
    int stepsWithOthersAwake = 0; // steps on which an object that is not a rigid body was awake
    void Add(const Vec3& v) {
        std::uint32_t b[3];
        std::memcpy(b, &v, sizeof b);
        bits.insert(bits.end(), b, b + 3);
    }
};
Trace* g_trace = nullptr;

// A small deterministic generator of the script's own (not the engine's random source).
struct Lcg {
    std::uint32_t s = 12345;
    float Next(float lo, float hi) {
        s = s * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    }
};

// The wheel's rules: jump on trampolines with a bouncy material, drop it when leaving them; take
// pick-ups; log every event.
struct WheelRules : engine::Component {
    engine::RigidBody* rb = nullptr;
    engine::Collider* collider = nullptr;
    engine::PhysicsMaterialRef bouncy;
    void OnContactBegin(const engine::Contact& c) override {
        g_trace->events.push_back("begin " + c.other->name);
        if (c.other->tag == "trampoline") {
            collider->SetMaterial(bouncy);
            rb->AddImpulse(Vec3(0, 12, 0));
        }
    }
    void OnContactEnd(const engine::Contact& c) override {
        g_trace->events.push_back("end " + c.other->name);
        if (c.other->tag == "trampoline") collider->SetMaterial(nullptr);
    }
    void OnTriggerBegin(engine::Collider& other) override {
        g_trace->events.push_back("trigger " + other.object().name);
        other.object().SetActive(false);
    }
};

struct Script : engine::Component {
    engine::RigidBody* rb = nullptr;
    Driver* driver = nullptr;
    engine::SceneObject* wheelCollider = nullptr;
    std::vector<engine::SceneObject*> pickups;
    std::vector<engine::Ref<engine::SceneObject>> crates;
    Lcg lcg;
    int step = 0;

    engine::RigidBody* sweeper = nullptr;

    void FixedUpdate() override {
        g_trace->Add(rb->position());
        g_trace->Add(rb->velocity());
        ++g_trace->steps;
        auto* dynamics = dynamic_cast<engine::physics_detail::BodyDynamicsWorld*>(
            engine::PhysicsWorld::Get().internal().dynamics.get());
        if (dynamics && !dynamics->OnlyBodiesAwake()) ++g_trace->stepsWithOthersAwake;
        // A kinematic body with a trigger, sweeping to and fro above the track.
        sweeper->MoveTo(Vec3(6.0f * std::sin(step * 0.01f), 12, 200));
        if (step % 50 == 0) driver->targetX = lcg.Next(-3.5f, 3.5f);
        if (step % 500 == 250) {
            static const float radii[] = {1.5f, 2.0f, 1.3f, 1.15f};
            const float r = radii[(step / 500) % 4];
            wheelCollider->transform.SetLocalScale(Vec3(2, r, r));
        }
        if (step % 1000 == 999)
            for (auto* p : pickups)
                p->SetActive(true);
        // Back to the start of the track by a transform teleport (the driver's move-to would win over it
        // in this step, so it sits this one out).
        driver->SetEnabled(true);
        if (rb->position().z > 380) {
            rb->object().transform.SetPosition(Vec3(0, 3, 5));
            driver->SetEnabled(false);
        }
        if (step % 250 == 100) {
            auto& crate = engine::SceneObject::Create("crate" + std::to_string(step));
            crate.transform.SetPosition(Vec3(lcg.Next(-3, 3), 6, rb->position().z + 20));
            crate.transform.SetEulerAngles(Vec3(lcg.Next(0, 90), lcg.Next(0, 90), 0));
            crate.AddComponent<engine::BoxCollider>().SetSize(Vec3(1.2f, 0.8f, 1.0f));
            crate.AddComponent<engine::RigidBody>().SetMass(0.5f);
            crates.push_back(engine::Ref<engine::SceneObject>(crate));
        }
        for (auto& c : crates)
            if (c && !c->IsDestroyPending() && c->transform.position().z < rb->position().z - 30) {
                g_trace->Add(c->transform.position());
                engine::SceneObject::Destroy(*c);
            }
        ++step;
    }
};

void BuildScenario(engine::Scene&) {
    auto& track = engine::SceneObject::Create("Track");
    for (int i = 0; i < 40; ++i) {
        auto& floor = engine::SceneObject::Create("floor" + std::to_string(i), track);
        const bool tramp = i % 10 == 5;
        floor.tag = tramp ? "trampoline" : "floor";
        floor.transform.SetLocalPosition(Vec3(0, -0.5f, i * 10.0f + 5));
        floor.transform.SetLocalScale(Vec3(10, 1, 10));
        floor.AddComponent<engine::BoxCollider>();
        auto& side = engine::SceneObject::Create("side" + std::to_string(i), track);
        side.tag = "wall";
        side.transform.SetLocalPosition(Vec3(i % 2 ? 4.2f : -4.2f, 0.5f, i * 10.0f + 5));
        side.AddComponent<engine::BoxCollider>().SetSize(Vec3(0.6f, 1, 6));
    }
    std::vector<engine::SceneObject*> pickups;
    for (int i = 0; i < 50; ++i) {
        auto& p = engine::SceneObject::Create("money" + std::to_string(i), track);
        p.tag = "money";
        p.transform.SetLocalPosition(Vec3(i % 2 ? 2.0f : -2.0f, 1, 7.0f * i + 3));
        auto& s = p.AddComponent<engine::SphereCollider>();
        s.SetRadius(0.4f);
        s.SetTrigger(true);
        pickups.push_back(&p);
    }

    auto& wheel = engine::SceneObject::Create("Wheel");
    wheel.transform.SetPosition(Vec3(0, 1.15f, 2));
    auto& rb = wheel.AddComponent<engine::RigidBody>();
    rb.SetFreezeRotation(true, true, true);
    auto& co = engine::SceneObject::Create("WheelCollider", wheel);
    co.transform.SetLocalScale(Vec3(2, 1.15f, 1.15f));
    auto& cyl = co.AddComponent<engine::CylinderCollider>();
    cyl.SetRadius(1);
    auto& rules = wheel.AddComponent<WheelRules>();
    rules.rb = &rb;
    rules.collider = &cyl;
    rules.bouncy = std::make_shared<engine::PhysicsMaterial>();
    rules.bouncy->bounciness = 0.6f;
    rules.bouncy->bounceCombine = engine::PhysicsMaterial::Combine::Maximum;
    auto& script = wheel.AddComponent<Script>(); // before the driver, so it runs first
    auto& driver = wheel.AddComponent<Driver>();
    driver.rb = &rb;
    script.rb = &rb;
    script.driver = &driver;
    script.wheelCollider = &co;
    script.pickups = pickups;

    auto& sweeper = engine::SceneObject::Create("Sweeper");
    sweeper.transform.SetPosition(Vec3(0, 12, 200));
    auto& srb = sweeper.AddComponent<engine::RigidBody>();
    srb.SetKinematic(true);
    auto& sweep = engine::SceneObject::Create("SweeperTrigger", sweeper);
    sweep.AddComponent<engine::SphereCollider>().SetTrigger(true);
    script.sweeper = &srb;
}

class DeterminismTest : public PhysicsTest {
protected:
    Trace Play(bool stockBullet = false) {
        engine::physics_detail::World::stockBulletWorld = stockBullet;
        Trace t;
        g_trace = &t;
        engine::SceneManager::LoadScene("PhysicsScenario");
        Frames(1);
        Steps(kSteps);
        g_trace = nullptr;
        engine::physics_detail::World::stockBulletWorld = false;
        return t;
    }
};

} // namespace

TEST_F(DeterminismTest, ScriptedTenThousandStepsTwiceGiveBitIdenticalStates) {
    if (engine::SceneManager::BuildIndexOf("PhysicsScenario") < 0)
        engine::SceneManager::Register("PhysicsScenario", BuildScenario);
    const Trace first = Play();
    const Trace second = Play();
    ASSERT_EQ(first.bits.size(), second.bits.size());
    ASSERT_GE(first.bits.size(), 6u * kSteps);
    const auto mismatch = std::mismatch(first.bits.begin(), first.bits.end(), second.bits.begin());
    EXPECT_TRUE(mismatch.first == first.bits.end())
        << "first difference at value " << (mismatch.first - first.bits.begin()) << " (step "
        << (mismatch.first - first.bits.begin()) / 6 << ")";
    EXPECT_EQ(first.events, second.events);

    // The scenario did what it is meant to exercise.
    auto count = [&](const std::string& prefix) {
        return std::count_if(first.events.begin(), first.events.end(),
                             [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    };
    EXPECT_GT(count("begin floor"), 100);
    EXPECT_GT(count("begin side"), 3);
    EXPECT_GT(count("begin crate"), 0);
    EXPECT_GT(count("trigger money"), 50);
    EXPECT_GT(count("end floor5"), 3) << "jumps off the trampolines";
}

// The step's bookkeeping walks the rigid bodies only; Bullet's own world walks every collision object.
// Both give the same states and events, bit for bit, because nothing else is ever awake.
TEST_F(DeterminismTest, BodiesOnlyStepMatchesBulletsOwnWorldBitForBit) {
    if (engine::SceneManager::BuildIndexOf("PhysicsScenario") < 0)
        engine::SceneManager::Register("PhysicsScenario", BuildScenario);
    const Trace stock = Play(true);
    const Trace ours = Play(false);
    EXPECT_EQ(ours.steps, kSteps);
    EXPECT_EQ(ours.stepsWithOthersAwake, 0);
    ASSERT_EQ(stock.bits.size(), ours.bits.size());
    const auto mismatch = std::mismatch(stock.bits.begin(), stock.bits.end(), ours.bits.begin());
    EXPECT_TRUE(mismatch.first == stock.bits.end())
        << "first difference at value " << (mismatch.first - stock.bits.begin()) << " (step "
        << (mismatch.first - stock.bits.begin()) / 6 << ")";
    EXPECT_EQ(stock.events, ours.events);
}
