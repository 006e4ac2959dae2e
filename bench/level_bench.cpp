// Cost of laying a whole level within one frame: a 500-unit round from a round table (pieces with their
// people and money, the finish, the buildings and the ring's start members), the same length drawn by
// the round generator, and parsing a round table; and the game scene's load with its first frame.
#include <benchmark/benchmark.h>

#include "content/Content.h"
#include "content/LevelContent.h"
#include "content/LevelData.h"
#include "game/SettingsKeys.h"
#include "level/NewMapGenerator.h"
#include "platform/csv/CsvReader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/Settings.h"
#include "wheel/CircleStack.h"

using namespace engine;

namespace {

void Boot() {
    static bool done = [] {
        SetLogStderrLevel(LogLevel::Error);
        SceneManager::ClearRegistry();
        content::RegisterContent();
        return true;
    }();
    (void)done;
}

// The game scene, loaded with level counter `level`; the timed frame is its first, before which the
// level builder lays the whole level (the other components' first-frame work is included).
// With `wakeFrame`, the frame after it is timed instead: the people and money of the pieces near the
// start wake there.
void BuildOnce(benchmark::State& state, int level, bool wakeFrame = false) {
    state.PauseTiming();
    Engine::Get().Reset(std::make_unique<VirtualClock>(1.0 / 60.0));
    Random::Seed(7);
    Settings::DeleteAll();
    Settings::SetInt(keys::kLevel, level);
    Settings::SetString(keys::kAssignedGroupUpdateLevel6_9, "C_Control");
    Settings::SetFloat(keys::kFPSCount, 60);
    SceneManager::LoadScene("Main");
    Engine::Get().RunFrames(wakeFrame ? 2 : 1); // the load happens at the end of the first frame
    const int before = Engine::Get().liveObjectCount();
    state.ResumeTiming();
    Engine::Get().RunFrames(1);
    state.PauseTiming();
    state.counters["objects"] = Engine::Get().liveObjectCount() - before;
    state.counters["track"] =
        static_cast<double>(SceneObject::FindFirst<NewMapGenerator>()->currentLevelDistance);
    state.ResumeTiming();
}

// Main's load and its first frame, together: the frame at whose end the scene is built and the next
// one, in which the level builder lays the track and every component starts (level counter 5, a
// round-table row).
void BM_LoadMainAndFirstFrame(benchmark::State& state) {
    Boot();
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Get().Reset(std::make_unique<VirtualClock>(1.0 / 60.0));
        PhysicsWorld::Install(); // as the game runs: colliders go into the physics world
        Random::Seed(7);
        Settings::DeleteAll();
        Settings::SetInt(keys::kLevel, 5);
        Settings::SetString(keys::kAssignedGroupUpdateLevel6_9, "C_Control");
        Settings::SetFloat(keys::kFPSCount, 60);
        SceneManager::LoadScene("Main");
        state.ResumeTiming();
        Engine::Get().RunFrames(2);
        state.PauseTiming();
        state.counters["objects"] = Engine::Get().liveObjectCount();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadMainAndFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_BuildRoundFromTable(benchmark::State& state) {
    Boot();
    // The longest row of the table.
    const CsvTable table = CsvReader::Parse(content::GetLevelData().tableTexts.at(0));
    int longest = 2;
    for (int i = 2; i < static_cast<int>(table.size()); ++i)
        if (std::stoi(table[i][1]) > std::stoi(table[longest][1])) longest = i;
    for (auto _ : state)
        BuildOnce(state, longest);
}
BENCHMARK(BM_BuildRoundFromTable)->Unit(benchmark::kMicrosecond);

void BM_WakeStartOfRound(benchmark::State& state) {
    Boot();
    for (auto _ : state)
        BuildOnce(state, 50, true);
}
BENCHMARK(BM_WakeStartOfRound)->Unit(benchmark::kMicrosecond);

void BM_BuildGeneratedRound(benchmark::State& state) {
    Boot();
    for (auto _ : state)
        BuildOnce(state, 100000);
}
BENCHMARK(BM_BuildGeneratedRound)->Unit(benchmark::kMicrosecond);

void BM_BuildHandmadeLevel(benchmark::State& state) {
    Boot();
    for (auto _ : state)
        BuildOnce(state, 1);
}
BENCHMARK(BM_BuildHandmadeLevel)->Unit(benchmark::kMicrosecond);

void BM_ParseRoundTable(benchmark::State& state) {
    Boot();
    const std::string& text = content::GetLevelData().tableTexts.at(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(CsvReader::Parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseRoundTable)->Unit(benchmark::kMicrosecond);

} // namespace
