/*
 * Takes the engine from start-up to a queued first scene, and down again. Boot replaces the
 * engine's state first, then installs the services that plug into it, opens the store, seeds the
 * random source and registers the scenes before asking for one. A failed data folder skips only
 * the log file and the settings store; the remaining steps still run.
 */
#include "content/Boot.h"

#include <chrono>

#include "content/Content.h"
#include "platform/engine/Application.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/frame/FrameRuntime.h"
#include "platform/input/Pointer.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/Settings.h"

namespace content {

bool Boot(const BootOptions& o) {
    bool ok = true;
    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (ec) {
        engine::LogError("cannot create the data folder " + o.dataDir.string() + ": " + ec.message());
        ok = false;
    }
    engine::Application::SetDataPath(o.dataDir);
    if (ok && o.logToFile) engine::SetLogFile(o.dataDir / "log.txt");
    engine::Log("assets: " + engine::Assets::Root().string());
    engine::Engine::Get().Reset(o.makeClock   ? o.makeClock()
                                : o.realClock ? std::unique_ptr<engine::Clock>(new engine::RealClock())
                                              : std::unique_ptr<engine::Clock>(new engine::VirtualClock(
                                                    engine::VirtualClock::kFrameSeconds)));
    engine::FrameRuntime::Install();
    engine::PhysicsWorld::Install(); // the reset above unplugged it
    // Closed even when ok is false, so a store left open by an earlier Boot is not carried into
    // this one.
    engine::Settings::Close();
    if (ok) engine::Settings::Open(o.dataDir / "settings.db");
    const auto seed =
        o.seeded
            ? o.seed
            : static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Random::Seed(seed);
    engine::PointerDispatcher::Reset();
    RegisterContent();
    engine::SceneManager::ActiveSceneChanged().Subscribe(
        [](const std::string&, const std::string&) { engine::PointerDispatcher::Reset(); });
    // Must follow RegisterContent, which gives index 0 its scene.
    engine::SceneManager::LoadScene(0);
    return ok;
}

bool BootHeadless(const std::filesystem::path& dataDir, unsigned long long seed) {
    BootOptions o;
    o.dataDir = dataDir;
    o.seeded = true;
    o.seed = seed;
    o.logToFile = false;
    return Boot(o);
}

void Shutdown() {
    // Components hear of the quit while their scenes and the store still exist; closing the store
    // last keeps settings written during teardown.
    engine::Engine::Get().AppQuit();
    engine::Engine::Get().Reset(nullptr);
    engine::Settings::Close();
}

} // namespace content
