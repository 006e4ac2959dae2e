// A game that ends anywhere on the win screen, interstitial included, keeps the level's reward: the
// program plays its first level with the bot from a fresh data folder and is ended at frames spread
// over the whole screen, by a quit (--frames) or by SIGKILL, then launched again. Whatever the moment,
// the money then holds what was earned exactly once: nothing when the level was not yet counted as won,
// else the reward the screen paid before the end or, when it had paid nothing, the base reward.
//
// A kill lands on an exact frame: the script clicks a missing object at that frame, whose warning is
// the run's first line on stderr, and stderr is a pipe filled to the brim beforehand, so the program
// stands still in that write, before the frame runs, until it is killed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/LevelUI.h"
#include "game/SettingsKeys.h"
#include "platform/storage/Settings.h"
#include "support/HeadlessGame.h"

extern char** environ;
namespace fs = std::filesystem;
using engine::Settings;

namespace {

constexpr const char* kSeed = "7";

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts peoplewheel with `args`, stdout to `out`, stderr to `errFd` (or to `out` + ".err").
pid_t Spawn(std::vector<std::string> args, const fs::path& out, int errFd = -1) {
    args.insert(args.begin(), PEOPLEWHEEL);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    else
        posix_spawn_file_actions_addopen(&fa, 2, (out.string() + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, PEOPLEWHEEL, &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// The exit code, or 128 + the signal.
int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunProgram(const std::vector<std::string>& args, const fs::path& out) {
    const pid_t pid = Spawn(args, out);
    return pid < 0 ? -1 : Wait(pid);
}

std::vector<std::string> Autoplay(const fs::path& data) {
    return {"--headless", "--autoplay", "--levels", "1", "--seed", kSeed, "--data-dir", data.string()};
}

// Whether the process stands still writing to a full pipe.
bool BlockedInPipeWrite(pid_t pid) {
    const std::string wchan = Slurp("/proc/" + std::to_string(pid) + "/wchan");
    if (wchan != "0" && !wchan.empty()) return wchan.find("pipe_write") != std::string::npos;
    // No wait channel shown: asleep for a while counts (the game itself never sleeps headless).
    for (int i = 0; i < 5; ++i) {
        const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Plays the level and SIGKILLs the program before frame `frame`. Returns false when it ended by itself
// first (the frame lies beyond the run).
bool KillBeforeFrame(const fs::path& data, int frame, const fs::path& scratch) {
    const fs::path script = scratch / "kill.script";
    std::ofstream(script) << frame << " click KillHere\n";
    int p[2];
    if (pipe(p) != 0) {
        ADD_FAILURE() << "no pipe";
        return false;
    }
    fcntl(p[1], F_SETFL, O_NONBLOCK);
    const std::string fill(4096, '.');
    while (write(p[1], fill.data(), fill.size()) > 0) {
    }
    fcntl(p[1], F_SETFL, 0);
    auto args = Autoplay(data);
    args.insert(args.end(), {"--script", script.string()});
    const pid_t pid = Spawn(args, scratch / "killed.out", p[1]);
    close(p[1]);
    bool killed = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (pid > 0) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            break;
        }
        if (BlockedInPipeWrite(pid) || std::chrono::steady_clock::now() > give_up) {
            EXPECT_LT(std::chrono::steady_clock::now(), give_up)
                << "the program never reached frame " << frame;
            kill(pid, SIGKILL);
            EXPECT_EQ(Wait(pid), 128 + SIGKILL);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(p[0]);
    return killed;
}

struct Store {
    int level = -1, money = -1;
    bool owed = true;
};
Store Read(const fs::path& data) {
    Store s;
    if (!Settings::Open(data / "settings.db")) return s;
    s.level = Settings::GetInt(keys::kLevel, -1);
    s.money = Settings::GetInt(keys::kMoney, 0);
    s.owed = Settings::HasKey(keys::kRewardPending);
    Settings::Close();
    return s;
}

class WinScreenKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = MakeTempDir("pw-winkill");
        Reference();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }

    // The whole level played once: what the win screen paid, the base reward, and the game times of
    // the screen's opening, of the interstitial's close and of the reward.
    void Reference() {
        const fs::path data = scratch / "reference";
        ASSERT_EQ(RunProgram(Autoplay(data), scratch / "reference.out"), 0);
        const std::string err = Slurp(scratch / "reference.out.err");
        // A kill waits in the first warning: the run must write none of its own.
        ASSERT_EQ(err, "") << "the run warns; a kill would stop there";
        const auto line = nlohmann::json::parse(Slurp(scratch / "reference.out"), nullptr, false);
        ASSERT_FALSE(line.is_discarded());
        ASSERT_EQ(line.value("result", ""), "win") << "the bot lost the first level of seed " << kSeed;
        ASSERT_EQ(line.value("money", -1), 0);
        paidOnScreen = line.value("paid", -1);
        ASSERT_TRUE(Settings::Open(data / "settings.db"));
        base = static_cast<int>(LevelUI::RoundEarnings(Settings::GetFloat(keys::kIncome, 0)));
        Settings::Close();
        ASSERT_GT(base, 0);
        ASSERT_NE(paidOnScreen, base) << "the bot took the base reward; an extra one tells the two apart";
        std::ifstream events(data / "analytics.jsonl");
        for (std::string l; std::getline(events, l);) {
            const auto e = nlohmann::json::parse(l, nullptr, false);
            if (e.is_discarded()) continue;
            const double t = e.value("t", 0.0);
            if (e.value("status", "") == "complete") opened = t;
            if (e.value("type", "") == "interstitial" && e.value("action", "") == "show") adShown = t;
            if (e.value("type", "") == "interstitial" && e.value("action", "") == "request" && adShown > 0 &&
                adClosed < 0)
                adClosed = t; // the next one is asked for when it closes
            if (e.value("action", "") == "reward_received") rewarded = t;
        }
        ASSERT_GT(opened, 0);
        ASSERT_GE(adShown, opened) << "no interstitial on the win screen";
        ASSERT_GT(adClosed, adShown);
        ASSERT_GT(rewarded, adClosed);
    }

    // The frames to end the game at: from just before the screen opens to just after its reward.
    std::vector<int> Frames() const {
        std::vector<int> frames;
        const int from = static_cast<int>(opened * 60) - 6, to = static_cast<int>(rewarded * 60) + 6;
        for (int f = from; f <= to; f += (to - from) / 24)
            frames.push_back(f);
        frames.push_back(to);
        return frames;
    }

    // Launches the game again (twice) after it ended before frame `frame`, and checks the money.
    void CheckRelaunch(const fs::path& data, int frame) {
        SCOPED_TRACE("ended at frame " + std::to_string(frame));
        const Store ended = Read(data);
        ASSERT_GE(ended.level, 0);
        // The second launch finds nothing more to pay.
        for (int launch = 0; launch < 2; ++launch) {
            ASSERT_EQ(
                RunProgram({"--headless", "--frames", "3", "--seed", kSeed, "--data-dir", data.string()},
                           scratch / "relaunch.out"),
                0)
                << Slurp(scratch / "relaunch.out.err");
            const Store s = Read(data);
            EXPECT_EQ(s.level, ended.level);
            EXPECT_FALSE(s.owed);
            if (ended.level == 0)
                EXPECT_EQ(s.money, 0) << "paid for a level that was not counted as won";
            else
                EXPECT_EQ(s.money, ended.owed ? base : paidOnScreen) << (ended.owed ? "owed" : "paid");
        }
        if (ended.level == 0)
            ++notWon;
        else if (!ended.owed)
            ++paid;
        else if (++owed; frame >= adShown * 60 && frame < adClosed * 60)
            ++owedUnderAd;
    }

    void ExpectEveryOutcome() const {
        std::printf("[          ] ended before the win %d, owed %d (%d under the interstitial), paid %d\n",
                    notWon, owed, owedUnderAd, paid);
        EXPECT_GT(notWon, 0);
        EXPECT_GT(owed, 0);
        EXPECT_GT(owedUnderAd, 0) << "no end fell while the interstitial was shown";
        EXPECT_GT(paid, 0);
    }

    fs::path scratch;
    int paidOnScreen = -1, base = -1;
    double opened = -1, adShown = -1, adClosed = -1, rewarded = -1;
    int notWon = 0, owed = 0, owedUnderAd = 0, paid = 0;
};

TEST_F(WinScreenKillTest, AQuitAnywhereOnTheWinScreenKeepsTheReward) {
    for (int frame : Frames()) {
        const fs::path data = scratch / ("quit-" + std::to_string(frame));
        auto args = Autoplay(data);
        args.insert(args.end(), {"--frames", std::to_string(frame - 1)});
        ASSERT_EQ(RunProgram(args, scratch / "quit.out"), 0) << Slurp(scratch / "quit.out.err");
        CheckRelaunch(data, frame);
    }
    ExpectEveryOutcome();
}

TEST_F(WinScreenKillTest, ASigkillAnywhereOnTheWinScreenKeepsTheReward) {
    for (int frame : Frames()) {
        const fs::path data = scratch / ("kill-" + std::to_string(frame));
        KillBeforeFrame(data, frame, scratch);
        CheckRelaunch(data, frame);
    }
    ExpectEveryOutcome();
}

} // namespace
