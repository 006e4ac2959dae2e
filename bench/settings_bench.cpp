// Cost of the end-of-frame settings commit: ten changed keys in a store of 200, and a frame with no change.
#include "platform/storage/Settings.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using engine::Settings;
namespace fs = std::filesystem;

namespace {

// One store for the whole program, removed at exit.
struct BenchStore {
    fs::path dir = fs::temp_directory_path() / ("pw-settings-bench-" + std::to_string(getpid()));
    BenchStore() {
        fs::remove_all(dir);
        Settings::Open(dir / "settings.db");
        for (int i = 0; i < 200; i++)
            Settings::SetInt("key" + std::to_string(i), i);
        Settings::Commit();
    }
    ~BenchStore() {
        Settings::Close();
        fs::remove_all(dir);
    }
};

void Store() {
    static BenchStore store;
}

void BM_CommitTenChangedKeys(benchmark::State& state) {
    Store();
    std::string keys[10];
    for (int k = 0; k < 10; k++)
        keys[k] = "key" + std::to_string(k * 17);
    int value = 1000;
    for (auto _ : state) {
        value++;
        for (int k = 0; k < 10; k++)
            Settings::SetInt(keys[k], value + k);
        Settings::Commit();
    }
}
BENCHMARK(BM_CommitTenChangedKeys);

void BM_CommitNothingChanged(benchmark::State& state) {
    Store();
    Settings::Commit();
    for (auto _ : state) {
        Settings::Commit();
        benchmark::DoNotOptimize(Settings::HasPendingChanges());
    }
}
BENCHMARK(BM_CommitNothingChanged);

} // namespace
