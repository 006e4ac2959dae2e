#pragma once
// The benches' game: booted headless, seeded, in a fresh data folder under the temporary directory,
// with the physics installed as the game runs it. Called once per process.
#include <filesystem>

#include "content/Boot.h"
#include "platform/engine/Log.h"

namespace bench {

inline void BootGame(const char* folder) {
    engine::SetLogStderrLevel(engine::LogLevel::Error);
    const auto dir = std::filesystem::temp_directory_path() / folder;
    std::filesystem::remove_all(dir);
    content::BootHeadless(dir);
}

} // namespace bench
