#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "content/Boot.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

// Runs once before the first input, in libFuzzer and in the seed runner.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Every line below this level stays out of the terminal; the targets feed bad data on purpose.
    engine::SetLogStderrLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
    return 0;
}

namespace fuzz {

void EnsureGame() {
    static bool booted = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("pw-fuzz-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        content::BootHeadless(dir);
        engine::Engine::Get().RunFrames(2);
        // The folder holds only the settings store; it goes with the process.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("pw-fuzz-" + std::to_string(getpid())), ec);
        });
        return true;
    }();
    (void)booted;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
    std::abort();
}

} // namespace fuzz
