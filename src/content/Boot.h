#pragma once
// Start-up shared by the program and the tests: data folder, log file, settings store, random seed,
// the engine's clock, the physics world, the game's scenes and templates; then the first scene
// ("Main", build index 0) is queued.
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/engine/Time.h"

namespace content {

struct BootOptions {
    std::filesystem::path dataDir;
    unsigned long long seed = 0;
    bool seeded = false;    // false: seeded from the clock
    bool realClock = false; // windowed play; otherwise a virtual clock of 1/60 s frames
    bool logToFile = true;
    // The clock to run on instead (a recording's or a replay's); empty: realClock decides.
    std::function<std::unique_ptr<engine::Clock>()> makeClock;
};

// Returns false when the data folder cannot be made (the game then runs with an in-memory store).
bool Boot(const BootOptions& options);
// The game as tests, benches and fuzz targets run it: Boot on a virtual clock with a fixed seed, no log
// file, in `dataDir`.
bool BootHeadless(const std::filesystem::path& dataDir, unsigned long long seed = 1);
// Commits the settings store, tells components the app quits and tears the scenes down.
void Shutdown();

} // namespace content
