// A writer process killed at random moments must leave the store exactly as one of its frames left it.
#include "platform/engine/Log.h"
#include "platform/storage/Settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <random>
#include <thread>

// POSIX leaves it to the program to declare environ. The test passes it to posix_spawn so the
// writer runs with the same environment.
extern char** environ;

using engine::Settings;
namespace fs = std::filesystem;

namespace {

// One row the store should hold. Only the value field chosen by type is compared; the others are
// filler.
struct Expected {
    std::string key;
    Settings::Type type;
    int i;
    float f;
    std::string s;
};

Expected Int(const char* key, int v) {
    return {key, Settings::Type::Int, v, 0.0f, {}};
}
Expected Str(const char* key, std::string v) {
    return {key, Settings::Type::String, 0, 0.0f, std::move(v)};
}

// What frame f of settings_writer leaves behind, sorted by key; nothing for f == 0.
std::vector<Expected> ExpectedAfter(int f) {
    // The pushes must stay in key order, because CheckOneFrame compares them index by index with
    // Settings::List(). For f = 12 the rows are a = 36, b = 6.0, cleared = 10, end = 12, even =
    // 12, frame = 12, pad = 112 times 'm', and the quoted key = "12".
    std::vector<Expected> e;
    if (f == 0) return e;
    e.push_back(Int("a", f * 3));
    e.push_back({"b", Settings::Type::Float, 0, static_cast<float>(f) * 0.5f, {}});
    if (f >= 10) e.push_back(Int("cleared", f - f % 10));
    e.push_back(Int("end", f));
    if (f % 2 == 0) e.push_back(Int("even", f));
    e.push_back(Int("frame", f));
    e.push_back(Str("pad", std::string(100 + f % 400, static_cast<char>('a' + f % 26))));
    e.push_back(Str("s'\"键", std::to_string(f)));
    return e;
}

// Checks the reopened store against one frame and returns that frame, or -1 on a mismatch.
int CheckOneFrame() {
    // The store itself says which frame to check. Without a "frame" key this is 0, which expects
    // an empty store, so any key left behind on its own fails the size check.
    const int f = Settings::GetInt("frame", 0);
    const auto want = ExpectedAfter(f);
    const auto have = Settings::List();
    EXPECT_EQ(have.size(), want.size()) << "frame " << f;
    // The loop below uses one index for both lists, so unequal sizes must stop here.
    if (have.size() != want.size()) return -1;
    for (size_t k = 0; k < want.size(); k++) {
        const auto& h = have[k];
        const auto& w = want[k];
        bool same = h.key == w.key && h.type == w.type;
        if (same && w.type == Settings::Type::Int) same = h.intValue == w.i;
        if (same && w.type == Settings::Type::Float)
            same = std::bit_cast<uint32_t>(h.floatValue) == std::bit_cast<uint32_t>(w.f);
        if (same && w.type == Settings::Type::String) same = h.stringValue == w.s;
        EXPECT_TRUE(same) << "frame " << f << ": key \"" << h.key << "\" does not belong to it";
        if (!same) return -1;
    }
    return f;
}

TEST(SettingsKillTest, AKilledWriterLeavesOneWholeFrame) {
    const fs::path dir = fs::temp_directory_path() / ("pw-settings-kill-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct RemoveAtEnd {
        fs::path dir;
        ~RemoveAtEnd() {
            Settings::Close();
            fs::remove_all(dir);
        }
    } removeAtEnd{dir};
    std::string file = (dir / "settings.db").string();
    constexpr int kKills = 200;
    std::mt19937 rng(20261223);
    int lastFrame = 0, advanced = 0;

    for (int run = 0; run < kKills; run++) {
        SCOPED_TRACE("kill " + std::to_string(run));
        std::string seed = std::to_string(rng());
        char* argv[] = {const_cast<char*>(SETTINGS_WRITER), file.data(), seed.data(), nullptr};
        // The writer says on its standard output when it has opened the store.
        int opened[2];
        ASSERT_EQ(pipe2(opened, O_CLOEXEC), 0);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, opened[1], 1);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, SETTINGS_WRITER, &fa, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        close(opened[1]);
        // Every other kill counts from the moment the store is open, so that on a loaded machine, where
        // starting takes long, kills still land while frames are written; the others count from the
        // start and also hit the opening.
        if (run % 2 == 1) {
            pollfd ready{opened[0], POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, 60000), 1) << "the writer did not open the store";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(opened[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself, status " << status;

        const int errors = engine::LogCount(engine::LogLevel::Error);
        ASSERT_TRUE(Settings::Open(file));
        EXPECT_EQ(engine::LogCount(engine::LogLevel::Error), errors) << "the store was damaged";
        const int f = CheckOneFrame();
        Settings::Close();
        ASSERT_GE(f, lastFrame) << "a committed frame was lost";
        if (f > lastFrame) advanced++;
        lastFrame = f;
    }
    // Many kills must land while frames are being written, or the test proves nothing.
    EXPECT_GE(advanced, kKills / 3);
    std::printf("[          ] %d kills, %d while writing, last frame %d\n", kKills, advanced, lastFrame);
}

} // namespace
