// Frame cost over the same stretch of track on levels of different lengths.
//
// A generated level (the round generator, with a fixed seed) is laid 500, 1000, 2000 and 4000 units
// long: the builder lays its usual 500 units before the first frame, the length is then raised, and
// the builder's next step lays the rest and the finish; the buildings are laid again along the whole
// length. The run is played headless, steering toward the people ahead, and the frames are timed
// while the wheel goes from z = 20 to z = 340, the same 320 units on every level. A level whose run
// ends earlier is measured as far as it went ("stretch").
// Counters: "frame_us" and "bullet_us" (in Bullet's own step), means over the timed frames; "objects" (all
// objects in the loaded scenes, asleep or awake: the builder lays the whole level at once),
// "live_objects" (those awake: active in the hierarchy), "colliders" (in the physics world, asleep or
// awake), "broadphase" (collision objects in Bullet's own world: the far track asleep is not) and
// "hooks" (per-frame hooks that ran), means over the frames counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "BenchGame.h"
#include "BenchSteering.h"
#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Pointer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/Settings.h"
#include "wheel/CirlceMover.h"

using namespace engine;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr float kFrom = 20, kTo = 340;
// The object counts are taken after every 16th timed frame.
constexpr long long kCountEvery = 16;

void Boot() {
    static bool done = [] {
        bench::BootGame("pw-level-length-bench");
        return true;
    }();
    (void)done;
}

int ActiveObjects() {
    int n = 0;
    for (Scene* s : Scene::Loaded())
        for (auto& o : s->objects())
            n += !o->IsDestroyed() && o->IsActive();
    return n;
}

// One timed frame (kept out of line so a profiler can be told to look at the timed frames only).
[[gnu::noinline]] void TimedFrame() {
    Engine::Get().Frame();
    asm volatile("");
}

bool Running() {
    auto* c = SceneObject::FindFirst<MainController>();
    return c && c->isGame && Scene::Active() && Scene::Active()->name() == "Main";
}

void BM_SameStretch(benchmark::State& state) {
    Boot();
    const float length = static_cast<float>(state.range(0));
    double seconds = 0, total = 0, bullet = 0, objects = 0, active = 0, colliders = 0, broadphase = 0,
           hooks = 0, stretch = 0, track = 0;
    long long frames = 0, samples = 0;
    for (auto _ : state) {
        Random::Seed(11);
        Settings::SetInt(keys::kLevel, 100000); // past the round table: generated
        SceneManager::LoadScene("Main");
        Engine::Get().RunFrames(2); // the load, then the first frame (the first 500 units)
        auto* gen = SceneObject::FindFirst<NewMapGenerator>();
        if (!gen) {
            state.SkipWithError("no level builder");
            return;
        }
        gen->targetLevelDistance = length;
        if (gen->buildingsParent) {
            for (Transform* b : std::vector<Transform*>(gen->buildingsParent->transform.children()))
                SceneObject::Destroy(b->object());
            gen->SpawnBuildings();
        }
        Engine::Get().RunFrames(30); // the builder's next step lays the rest and the finish
        track = gen->currentLevelDistance;
        Vec2 finger{360, 900};
        PointerDispatcher::Press(PointerDispatcher::ReferenceToWindow(finger));
        Engine::Get().RunFrames(1);
        float z = 0;
        bool counted = false;
        for (int i = 0; i < 60 * 60 && Running(); ++i) {
            auto* mover = SceneObject::FindFirst<CirlceMover>();
            z = mover ? mover->transform().position().z : 0;
            if (z > kTo) break;
            bench::SteerTowardNearestPerson(finger);
            // Counting walks every object of the level, which leaves the caches cold for the frame
            // after it: that frame is played untimed.
            if (z < kFrom || counted) {
                counted = false;
                Engine::Get().Frame();
                continue;
            }
            PhysicsWorld::Get().SetTimeBulletStep(true);
            const double bulletBefore = PhysicsWorld::Get().bulletStepSeconds();
            const auto t0 = WallClock::now();
            TimedFrame();
            seconds += std::chrono::duration<double>(WallClock::now() - t0).count();
            PhysicsWorld::Get().SetTimeBulletStep(false);
            bullet += PhysicsWorld::Get().bulletStepSeconds() - bulletBefore;
            if (++frames % kCountEvery == 0) {
                ++samples;
                counted = true;
                objects += Engine::Get().liveObjectCount();
                active += ActiveObjects();
                colliders += PhysicsWorld::Get().colliderCount();
                broadphase += PhysicsWorld::Get().broadphaseObjectCount();
                hooks += Engine::Get().tickingHookCount();
            }
        }
        stretch = std::min(z, kTo) - kFrom;
        PointerDispatcher::Release();
        state.SetIterationTime(seconds);
        total += seconds;
        seconds = 0;
    }
    const double n = static_cast<double>(std::max(1LL, frames));
    const double m = static_cast<double>(std::max(1LL, samples));
    state.counters["frame_us"] = total / n * 1e6;
    state.counters["bullet_us"] = bullet / n * 1e6;
    state.counters["objects"] = objects / m;
    state.counters["live_objects"] = active / m;
    state.counters["colliders"] = colliders / m;
    state.counters["broadphase"] = broadphase / m;
    state.counters["hooks"] = hooks / m;
    state.counters["stretch"] = stretch;
    state.counters["track"] = track;
}

BENCHMARK(BM_SameStretch)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
