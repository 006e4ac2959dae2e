#include "support/HeadlessGame.h"

#include <atomic>
#include <cstdlib>
#include <random>
#include <unistd.h>

#include "platform/engine/Random.h"
#include "platform/frame/FrameRuntime.h"
#include "platform/storage/Settings.h"

std::filesystem::path MakeTempDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void HeadlessGame::SetUp() {
    dataDir = MakeTempDir("pw-test");
    engine::Settings::Close();
    engine::Engine::Get().Reset(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
    engine::FrameRuntime::Install();
    engine::Random::Seed(1);
    engine::Settings::Open(dataDir / "settings.db");
}

void HeadlessGame::TearDown() {
    engine::Engine::Get().Reset(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
    engine::Settings::Close();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void HeadlessGame::ReopenSettings() {
    engine::Settings::Close();
    engine::Settings::Open(dataDir / "settings.db");
}

namespace {
// Every test program opens no sound device (SDL's dummy audio driver) unless the environment asks for
// another. Test programs use this file's fixture, so the linker keeps it.
struct TestEnvironment {
    TestEnvironment() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
} gTestEnvironment;
} // namespace
