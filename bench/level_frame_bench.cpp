// Cost of a running level's frames next to the bare physics step of the same world.
//
// A round-table level (counter 5) is played headless as the autoplay does: a press, then drags
// toward the people ahead; a level that ends is started again. Only the frames of the run are timed.
//   BM_LevelFrame          one 1/60 s frame (input, hooks, physics steps, routines, destroys); its
//                          counters give the physics part of the same frames and the ratio
//                          frame time / physics time over the same game time ("frame_vs_physics")
//   BM_LevelPhysicsStep    the physics step alone, stepped on the level's world as it stands 1.5 s
//                          into the run, the wheel resting on the track (no game code between the
//                          steps)
// Both report "game_s_per_s", the game seconds simulated per wall second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "content/Boot.h"
#include "game/MainController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Pointer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/storage/Settings.h"
#include "wheel/CirlceMover.h"

using namespace engine;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr int kLevel = 5;

// Boots the game once per process in a fresh data folder, with the physics step timed.
struct Game {
    double physicsSeconds = 0;
    bool timing = false;
    Vec2 finger{360, 900};

    Game() {
        SetLogStderrLevel(LogLevel::Error);
        const auto dir = std::filesystem::temp_directory_path() / "pw-level-frame-bench";
        std::filesystem::remove_all(dir);
        content::BootOptions o;
        o.dataDir = dir;
        o.seeded = true;
        o.seed = 1;
        o.logToFile = false;
        content::Boot(o);
        if (!Engine::Get().physicsStep) PhysicsWorld::Install();
        auto inner = Engine::Get().physicsStep;
        Engine::Get().physicsStep = [this, inner](float dt) {
            if (!timing) return inner(dt);
            const auto t0 = WallClock::now();
            inner(dt);
            physicsSeconds += std::chrono::duration<double>(WallClock::now() - t0).count();
        };
    }

    MainController* Running() {
        auto* c = SceneObject::FindFirst<MainController>();
        return c && c->isGame && Scene::Active() && Scene::Active()->name() == "Main" ? c : nullptr;
    }

    // Loads the level and starts its run (untimed).
    void Restart() {
        Settings::SetInt("level", kLevel);
        SceneManager::LoadScene("Main");
        Engine::Get().RunFrames(3);
        finger = {360, 900};
        PointerDispatcher::Press(PointerDispatcher::ReferenceToWindow(finger));
        Engine::Get().RunFrames(1);
    }

    // Steers toward the nearest person ahead, as a player's drag would (untimed).
    void Steer() {
        auto* mover = SceneObject::FindFirst<CirlceMover>();
        if (!mover) return;
        const Vec3 w = mover->transform().position();
        float target = 0, nearest = 30;
        for (SceneObject* o : SceneObject::FindAllByTag("part")) {
            auto* c = o->GetComponent<Collider>();
            const Vec3 p = o->transform.position();
            if (!c || !c->IsEnabled() || p.z - w.z < 2 || p.z - w.z > nearest) continue;
            nearest = p.z - w.z;
            target = std::clamp(p.x, -4.0f, 4.0f);
        }
        const float step = std::abs(target - mover->lastTargetPos) < 0.3f ? 1.0f : 3.0f;
        finger.x = std::clamp(finger.x + (target > mover->lastTargetPos ? step : -step), 40.0f, 680.0f);
        PointerDispatcher::Move(PointerDispatcher::ReferenceToWindow(finger));
    }
};

// One timed frame (kept out of line so a profiler can be told to look at the timed frames only).
[[gnu::noinline]] void TimedFrame() {
    Engine::Get().Frame();
}

Game& TheGame() {
    static Game* g = new Game();
    return *g;
}

void BM_LevelFrame(benchmark::State& state) {
    Game& g = TheGame();
    g.Restart();
    double frameSeconds = 0;
    g.physicsSeconds = 0;
    for (auto _ : state) {
        if (!g.Running()) {
            // The run has ended: play on to the result scene, then start the level again.
            PointerDispatcher::Release();
            for (int i = 0; i < 600 && Scene::Active() && Scene::Active()->name() == "Main"; ++i)
                Engine::Get().RunFrames(1);
            g.Restart();
        }
        g.Steer();
        g.timing = true;
        const auto t0 = WallClock::now();
        TimedFrame();
        const double s = std::chrono::duration<double>(WallClock::now() - t0).count();
        g.timing = false;
        frameSeconds += s;
        state.SetIterationTime(s);
    }
    PointerDispatcher::Release();
    const double game = static_cast<double>(state.iterations()) / 60.0;
    state.counters["game_s_per_s"] = frameSeconds > 0 ? game / frameSeconds : 0;
    state.counters["physics_share"] = frameSeconds > 0 ? g.physicsSeconds / frameSeconds : 0;
    state.counters["frame_vs_physics"] = g.physicsSeconds > 0 ? frameSeconds / g.physicsSeconds : 0;
    state.counters["live_objects"] = Engine::Get().liveObjectCount();
}
BENCHMARK(BM_LevelFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_LevelPhysicsStep(benchmark::State& state) {
    Game& g = TheGame();
    g.Restart();
    // 1.5 s in: on the level's first flat stretch with people (a slope would let the wheel slide).
    for (int i = 0; i < 90 && g.Running(); ++i) {
        g.Steer();
        Engine::Get().Frame();
    }
    PointerDispatcher::Release();
    // The wheel rests where it is, touching the track as it did while running.
    if (auto* mover = SceneObject::FindFirst<CirlceMover>())
        if (mover->myRb) mover->myRb->SetVelocity({0, 0, 0});
    PhysicsWorld& world = PhysicsWorld::Get();
    for (auto _ : state)
        world.Step(0.02f);
    state.counters["game_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.02, benchmark::Counter::kIsRate);
    state.counters["colliders"] = world.colliderCount();
}
BENCHMARK(BM_LevelPhysicsStep)->Unit(benchmark::kMicrosecond);

} // namespace
