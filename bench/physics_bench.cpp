// Cost of one physics step of the wheel driven along a level: 500 static boxes (floor pieces and side
// bricks, three levels deep under a track root, as the level builder lays them) and 100 triggers.
// The wheel steers, crosses seams and triggers and brushes side bricks, so contact events are
// delivered. The second benchmark moves the track root every step, the worst case for transform
// syncing (every static collider is placed again).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

using engine::Vec3;

namespace {

constexpr int kFloors = 400;
constexpr float kPieceLength = 2.5f;

struct Level {
    engine::SceneObject* track = nullptr;
    engine::RigidBody* wheel = nullptr;
};

struct Counter : engine::Component {
    int events = 0;
    void OnContactBegin(const engine::Contact&) override { ++events; }
    void OnContactEnd(const engine::Contact&) override { ++events; }
    void OnTriggerBegin(engine::Collider&) override { ++events; }
};

Level Build() {
    engine::Engine::Get().Reset(std::make_unique<engine::VirtualClock>());
    engine::PhysicsWorld::Install();
    Level level;
    auto& track = engine::SceneObject::Create("Track");
    level.track = &track;
    for (int i = 0; i < kFloors; ++i) {
        auto& piece = engine::SceneObject::Create("Piece", track);
        piece.transform.SetLocalPosition(Vec3(0, 0, (i + 0.5f) * kPieceLength));
        auto& floor = engine::SceneObject::Create("floor", piece);
        floor.tag = "floor";
        floor.transform.SetLocalPosition(Vec3(0, -0.5f, 0));
        floor.transform.SetLocalScale(Vec3(10, 1, kPieceLength));
        floor.AddComponent<engine::BoxCollider>();
        if (i % 4 == 0) {
            auto& side = engine::SceneObject::Create("brick", piece);
            side.tag = "wall";
            side.transform.SetLocalPosition(Vec3(i % 8 ? 4.5f : -4.5f, 0.5f, 0));
            side.AddComponent<engine::BoxCollider>();
            auto& money = engine::SceneObject::Create("money", piece);
            money.tag = "money";
            money.transform.SetLocalPosition(Vec3(0, 1.0f, 0));
            auto& s = money.AddComponent<engine::SphereCollider>();
            s.SetRadius(0.4f);
            s.SetTrigger(true);
        }
    }
    auto& wheel = engine::SceneObject::Create("Wheel");
    wheel.transform.SetPosition(Vec3(0, 1.15f, 1));
    auto& rb = wheel.AddComponent<engine::RigidBody>();
    rb.SetFreezeRotation(true, true, true);
    wheel.AddComponent<Counter>();
    auto& co = engine::SceneObject::Create("WheelCollider", wheel);
    co.transform.SetLocalScale(Vec3(2, 1.15f, 1.15f));
    co.AddComponent<engine::CylinderCollider>().SetRadius(1);
    level.wheel = &rb;
    engine::PhysicsWorld::Get().Step(0.02f);
    return level;
}

// What the wheel's motion step does before every physics step; near the end of the track the wheel
// is put back at its start instead.
void Drive(engine::RigidBody& rb, int step) {
    const Vec3 v = rb.velocity();
    rb.SetVelocity(Vec3(v.x, v.y, 17));
    const Vec3 p = rb.position();
    if (p.z > kFloors * kPieceLength - 10) {
        rb.object().transform.SetPosition(Vec3(0, 1.15f, 1));
        return;
    }
    const float target = (step / 50) % 2 ? 2.5f : -2.5f;
    rb.MoveTo(Vec3(p.x + (target - p.x) * 0.14f, p.y, p.z));
}

void BM_PhysicsStepWheelAmong500BoxesAnd100Triggers(benchmark::State& state) {
    Level level = Build();
    auto& world = engine::PhysicsWorld::Get();
    int step = 0;
    for (auto _ : state) {
        Drive(*level.wheel, step++);
        world.Step(0.02f);
    }
    state.counters["colliders"] = world.colliderCount();
    state.counters["events/step"] = benchmark::Counter(level.wheel->object().GetComponent<Counter>()->events,
                                                       benchmark::Counter::kAvgIterations);
    engine::Engine::Get().Reset(std::make_unique<engine::VirtualClock>());
}
BENCHMARK(BM_PhysicsStepWheelAmong500BoxesAnd100Triggers);

void BM_PhysicsStepWithTrackRootMovedEveryStep(benchmark::State& state) {
    Level level = Build();
    auto& world = engine::PhysicsWorld::Get();
    int step = 0;
    for (auto _ : state) {
        Drive(*level.wheel, step);
        level.track->transform.SetPosition(Vec3(0, (step++ % 2) * 1e-4f, 0));
        world.Step(0.02f);
    }
    engine::Engine::Get().Reset(std::make_unique<engine::VirtualClock>());
}
BENCHMARK(BM_PhysicsStepWithTrackRootMovedEveryStep);

} // namespace
