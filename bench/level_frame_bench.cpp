// Cost of a level's frames next to Bullet's own simulation step of the same world.
//
// A round-table level (counter 5) is played headless as the autoplay does: a press, then drags
// toward the people ahead, to its result scene; then the game scene is loaded again. One iteration is
// one whole level, from the frame that loads its scene to the one that loads the next: scene loads,
// the run, the finish and the result scene's first frames are all timed (the steering is not).
//   BM_LevelFrame          counters, for the running frame (the goal's figure): the frames of the
//                          level being played, from the press to the run's end, without the loads,
//                          the finish and the result scene: their mean ("run_frame_us"), the mean time
//                          per frame in Bullet's stepSimulation within them ("run_bullet_us") and the
//                          ratio of the two ("run_vs_bullet_step"); and for every frame of the level,
//                          loads and teardown included: the mean frame ("frame_us"), Bullet's part
//                          ("bullet_us"), the ratios of the frames' time to Bullet's step
//                          ("frame_vs_bullet_step") and to the engine's whole physics step
//                          (synchronisation and contacts included, "frame_vs_physics_step")
//   BM_LevelPhysicsStep    the physics step alone, stepped on the level's world as it stands 1.5 s
//                          into the run, the wheel resting on the track (no game code between the
//                          steps)
// Both report "game_s_per_s", the game seconds simulated per wall second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "BenchGame.h"
#include "BenchSteering.h"
#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Engine.h"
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

void TimedFrame();
void TimedRunFrame();

// Boots the game once per process in a fresh data folder, with the physics step timed.
struct Game {
    double physicsSeconds = 0;
    double frameSeconds = 0;
    long long frames = 0;
    // The frames of the run alone (from the press to the end of the run), without the scene loads,
    // the finish and the result scene, and Bullet's step within them.
    double runSeconds = 0, runBulletSeconds = 0;
    long long runFrames = 0;
    bool timing = false;
    Vec2 finger{360, 900};

    Game() {
        bench::BootGame("pw-level-frame-bench");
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

    // One frame, timed (with its Bullet steps) when `timing` is on; `running` says it is a frame of
    // the run (it then goes through its own out-of-line call, for a profiler).
    void Frame(bool running = false) {
        PhysicsWorld::Get().SetTimeBulletStep(timing);
        const auto t0 = WallClock::now();
        if (running)
            TimedRunFrame();
        else
            TimedFrame();
        if (timing) {
            frameSeconds += std::chrono::duration<double>(WallClock::now() - t0).count();
            ++frames;
        }
        PhysicsWorld::Get().SetTimeBulletStep(false);
    }

    // Queues the level's scene load and starts its run: the load happens at the end of the first frame.
    void Restart() {
        Settings::SetInt(keys::kLevel, kLevel);
        SceneManager::LoadScene("Main");
        for (int i = 0; i < 3; ++i)
            Frame();
        finger = {360, 900};
        PointerDispatcher::Press(PointerDispatcher::ReferenceToWindow(finger));
        Frame();
    }

    // Steers toward the nearest person ahead, as a player's drag would (untimed).
    void Steer() { bench::SteerTowardNearestPerson(finger); }

    // One whole level: its scene load, the run to its end, and the frames up to the result scene.
    void PlayLevel() {
        Restart();
        for (int i = 0; i < 60 * 120 && Running(); ++i) {
            timing = false;
            Steer();
            timing = true;
            const double f0 = frameSeconds, b0 = PhysicsWorld::Get().bulletStepSeconds();
            Frame(true);
            runSeconds += frameSeconds - f0;
            runBulletSeconds += PhysicsWorld::Get().bulletStepSeconds() - b0;
            ++runFrames;
        }
        PointerDispatcher::Release();
        for (int i = 0; i < 600 && Scene::Active() && Scene::Active()->name() == "Main"; ++i)
            Frame();
        // The result scene's first frame, then the next load is the next level's.
        Frame();
    }
};

// One timed frame, and one timed frame of the run (kept out of line so a profiler can be told to look
// at the timed frames, or at the run's frames, only).
[[gnu::noinline]] void TimedFrame() {
    Engine::Get().Frame();
}
[[gnu::noinline]] void TimedRunFrame() {
    Engine::Get().Frame();
    asm volatile(""); // not folded into TimedFrame
}

Game& TheGame() {
    static Game* g = new Game();
    return *g;
}

void BM_LevelFrame(benchmark::State& state) {
    Game& g = TheGame();
    g.physicsSeconds = g.frameSeconds = g.runSeconds = g.runBulletSeconds = 0;
    g.frames = g.runFrames = 0;
    const double bullet0 = PhysicsWorld::Get().bulletStepSeconds();
    int peakObjects = 0;
    for (auto _ : state) {
        const double before = g.frameSeconds;
        g.timing = true;
        g.PlayLevel();
        g.timing = false;
        state.SetIterationTime(g.frameSeconds - before);
        peakObjects = std::max(peakObjects, Engine::Get().liveObjectCount());
    }
    const double bullet = PhysicsWorld::Get().bulletStepSeconds() - bullet0;
    const double frames = static_cast<double>(std::max(1LL, g.frames));
    state.counters["frames_per_level"] = frames / static_cast<double>(state.iterations());
    state.counters["frame_us"] = g.frameSeconds / frames * 1e6;
    state.counters["bullet_us"] = bullet / frames * 1e6;
    state.counters["game_s_per_s"] = g.frameSeconds > 0 ? frames / 60.0 / g.frameSeconds : 0;
    state.counters["frame_vs_bullet_step"] = bullet > 0 ? g.frameSeconds / bullet : 0;
    state.counters["frame_vs_physics_step"] = g.physicsSeconds > 0 ? g.frameSeconds / g.physicsSeconds : 0;
    state.counters["run_frame_us"] =
        g.runFrames > 0 ? g.runSeconds / static_cast<double>(g.runFrames) * 1e6 : 0;
    state.counters["run_bullet_us"] =
        g.runFrames > 0 ? g.runBulletSeconds / static_cast<double>(g.runFrames) * 1e6 : 0;
    state.counters["run_vs_bullet_step"] = g.runBulletSeconds > 0 ? g.runSeconds / g.runBulletSeconds : 0;
}
BENCHMARK(BM_LevelFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LevelPhysicsStep(benchmark::State& state) {
    Game& g = TheGame();
    g.Restart();
    // 1.5 s in: on the level's first flat stretch with people (a slope would let the wheel slide).
    for (int i = 0; i < 90 && g.Running(); ++i) {
        g.Steer();
        g.Frame();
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
