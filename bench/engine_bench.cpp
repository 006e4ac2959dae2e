// Frame cost of the engine core: ticking components and resuming waiting routines.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

using namespace engine;

namespace {

class Ticker : public Component {
public:
    float acc = 0;
    void Update() override { acc += Time::delta(); }
};

class Idle : public Component {}; // never listed for a hook

class Sleeper : public Component {
public:
    long long steps = 0;
    // Never finishes by itself: each resume adds one to steps and suspends again at the co_await,
    // so a resume costs little beyond the engine's own work.
    Routine Loop() {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    }
};

// Each of the 1000 objects carries one component that overrides Update and one that doesn't, so
// idle components are present in the measured frame too.
void BM_FrameWith1000TickingComponents(benchmark::State& state) {
    Engine::Get().Reset(std::make_unique<VirtualClock>());
    for (int i = 0; i < 1000; ++i) {
        auto& o = SceneObject::Create("t");
        o.AddComponent<Ticker>();
        o.AddComponent<Idle>();
    }
    // Run before the timing loop so that first-frame work for the new components stays out of the
    // measurement.
    Engine::Get().Frame();
    for (auto _ : state)
        Engine::Get().Frame();
    Engine::Get().Reset(nullptr);
}
BENCHMARK(BM_FrameWith1000TickingComponents);

void BM_Resume1000Routines(benchmark::State& state) {
    Engine::Get().Reset(std::make_unique<VirtualClock>());
    for (int i = 0; i < 1000; ++i) {
        auto& s = SceneObject::Create("r").AddComponent<Sleeper>();
        s.StartRoutine(s.Loop());
    }
    // Untimed, so the measured frames begin with routines already under way.
    Engine::Get().Frame();
    for (auto _ : state)
        Engine::Get().Frame();
    Engine::Get().Reset(nullptr);
}
BENCHMARK(BM_Resume1000Routines);

// Creates no objects after the reset, giving a baseline to compare the two loaded benchmarks
// against.
void BM_EmptyFrame(benchmark::State& state) {
    Engine::Get().Reset(std::make_unique<VirtualClock>());
    for (auto _ : state)
        Engine::Get().Frame();
}
BENCHMARK(BM_EmptyFrame);

} // namespace
