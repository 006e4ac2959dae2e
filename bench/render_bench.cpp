// CPU side of a presentation frame that runs headless too: the figures' procedural animation, and the
// presentation test scene's whole frame without drawing (400 objects, 40 running figures).
#include <benchmark/benchmark.h>

#include "content/FigureAnimation.h"
#include "content/Figures.h"
#include "content/PresentationTestScene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

using namespace engine;

namespace {

void BM_FrameWith40RunningFigures(benchmark::State& state) {
    Engine::Get().Reset(std::make_unique<VirtualClock>());
    for (int i = 0; i < 40; ++i) {
        auto& holder = SceneObject::Create("runner");
        // Eight figures to a row, 0.9 apart, with the rows 2 apart; i / 8 is an integer division.
        // Figure 13 stands at x = 5 * 0.9 = 4.5 and z = 1 * 2 = 2.
        holder.transform.SetPosition({(i % 8) * 0.9f, 0, (i / 8) * 2.0f});
        content::BuildFigure(holder, i % content::kFigureModelCount)
            .GetComponent<Animator>()
            ->SetTrigger("on");
    }
    Engine::Get().Frame();
    for (auto _ : state)
        Engine::Get().Frame();
    Engine::Get().Reset(nullptr);
}
BENCHMARK(BM_FrameWith40RunningFigures)->Unit(benchmark::kMicrosecond);

void BM_EvaluateClip(benchmark::State& state) {
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(content::FigureAnimation::Evaluate("dance", t));
        // Moves on by a sixtieth of a second per iteration, so the cost is averaged over many
        // moments of the clip instead of one pose.
        t += 1.0f / 60;
    }
}
BENCHMARK(BM_EvaluateClip);

void BM_PresentationTestSceneFrame(benchmark::State& state) {
    Engine::Get().Reset(std::make_unique<VirtualClock>());
    content::RegisterPresentationTestScene();
    SceneManager::LoadScene("PresentationTest");
    // LoadScene only queues the load, which happens at the end of the first frame; the second is
    // the scene's own first frame. Both stay out of the timed loop.
    Engine::Get().Frame();
    Engine::Get().Frame();
    for (auto _ : state)
        Engine::Get().Frame();
    Engine::Get().Reset(nullptr);
}
BENCHMARK(BM_PresentationTestSceneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
