// The program as a user runs it: exit codes and messages for hostile arguments and files, the data
// folder's lock, and the prefs tool on a store that cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/SettingsKeys.h"
#include "platform/storage/DataFolderLock.h"
#include "support/HeadlessGame.h"

// POSIX leaves this declaration to the program; the spawn below passes it on so that the child
// inherits the test's environment.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// The code stays -1 when the program could not be started, which matches no exit code expected
// here.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts `argv` (a program found on PATH, or a path) with its output in files of `scratch`.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& scratch) {
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = scratch / "stdout", err = scratch / "stderr";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for a process started by Spawn and collects what it printed.
Outcome Wait(pid_t pid, const fs::path& scratch) {
    Outcome o;
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    o.out = Slurp(scratch / "stdout");
    o.err = Slurp(scratch / "stderr");
    return o;
}

// Runs peoplewheel with `args` and waits for it.
Outcome RunProgram(const std::vector<std::string>& args, const fs::path& scratch) {
    std::vector<std::string> all = {PEOPLEWHEEL};
    all.insert(all.end(), args.begin(), args.end());
    return Wait(Spawn(all, scratch), scratch);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = MakeTempDir("pw-program");
        // Only the path is set here; the folder itself is not created.
        data = scratch / "data";
    }
    void TearDown() override {
        // The error code overload keeps a failed cleanup from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    // Wraps the arguments on both sides: {"get", "k"} runs as prefs get k --data-dir followed by
    // the test's folder.
    Outcome Prefs(std::vector<std::string> args) {
        args.insert(args.begin(), "prefs");
        args.push_back("--data-dir");
        args.push_back(data.string());
        return RunProgram(args, scratch);
    }
    fs::path scratch, data;
};

TEST_F(ProgramTest, PrefsSetTakesPlainDecimalOnly) {
    struct Case {
        const char* type;
        const char* value;
        bool ok;
        const char* shown; // what `prefs get` prints afterwards
    };
    // The rows sit on the edges of the grammar and the ranges: 2147483648 is one above the largest
    // int, 1e39 exceeds the largest float, and -.5e1 is accepted and shown as -5.
    const Case cases[] = {
        {"int", "5", true, "int 5"},
        {"int", "-2147483648", true, "int -2147483648"},
        {"int", " 5", false, ""},
        {"int", "5 ", false, ""},
        {"int", "+5", false, ""},
        {"int", "0x10", false, ""},
        {"int", "2147483648", false, ""},
        {"int", "", false, ""},
        {"int", "-", false, ""},
        {"float", "2.5", true, "float 2.5"},
        {"float", "-.5e1", true, "float -5"},
        {"float", "1e3", true, "float 1000"},
        {"float", "0x1p3", false, ""},
        {"float", " 1", false, ""},
        {"float", "inf", false, ""},
        {"float", "nan", false, ""},
        {"float", "1e39", false, ""},
        {"float", "1.", true, "float 1"},
        {"float", ".", false, ""},
        {"float", "1e", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.value + "'");
        // Clearing the key first means that a refused value must leave it absent; otherwise the
        // value of an earlier row would still be found. The result is ignored because the key may
        // not exist yet.
        Prefs({"delete", "k"});
        const Outcome set = Prefs({"set", "k", c.type, c.value});
        EXPECT_EQ(set.code, c.ok ? 0 : 2) << set.err;
        const Outcome get = Prefs({"get", "k"});
        if (c.ok)
            EXPECT_EQ(get.out, std::string(c.shown) + "\n");
        else
            EXPECT_EQ(get.code, 1) << "a refused value was stored: " << get.out;
    }
}

// While one process holds the data folder, a second game or a writing prefs command stops with exit
// code 1 and a clear message; reading still works.
TEST_F(ProgramTest, ASecondProcessOnTheDataFolderIsRefused) {
    ASSERT_EQ(Prefs({"set", keys::kMoney, "int", "7"}).code, 0);
    engine::DataFolderLock game;
    std::string why;
    ASSERT_EQ(game.Acquire(data, why), engine::DataFolderLock::Result::Held) << why;

    engine::DataFolderLock second;
    EXPECT_EQ(second.Acquire(data, why), engine::DataFolderLock::Result::Busy);
    EXPECT_NE(why.find(std::to_string(getpid())), std::string::npos) << why;

    for (const auto& args : std::vector<std::vector<std::string>>{{"prefs", "set", keys::kMoney, "int", "9"},
                                                                  {"prefs", "delete", keys::kMoney},
                                                                  {"--headless", "--frames", "1"}}) {
        auto all = args;
        all.push_back("--data-dir");
        all.push_back(data.string());
        const Outcome o = RunProgram(all, scratch);
        EXPECT_EQ(o.code, 1) << args[0] << " " << args[1];
        EXPECT_NE(o.err.find("another peoplewheel"), std::string::npos) << o.err;
    }
    EXPECT_EQ(Prefs({"get", keys::kMoney}).out, "int 7\n");
    EXPECT_EQ(Prefs({"list"}).code, 0);

    game.Release();
    EXPECT_EQ(Prefs({"set", keys::kMoney, "int", "9"}).code, 0);
    EXPECT_EQ(RunProgram({"--headless", "--frames", "1", "--data-dir", data.string()}, scratch).code, 0);
}

TEST_F(ProgramTest, PrefsOnAStoreThatCannotBeWrittenFailsAndKeepsIt) {
    ASSERT_EQ(Prefs({"set", keys::kMoney, "int", "7"}).code, 0);
    fs::create_directory(data / "settings.db-wal"); // SQLite cannot open its journal
    const Outcome set = Prefs({"set", keys::kMoney, "int", "9"});
    EXPECT_EQ(set.code, 1);
    EXPECT_NE(set.err.find("cannot be saved"), std::string::npos) << set.err;
    EXPECT_EQ(Prefs({"get", keys::kMoney}).out, "int 7\n");
    fs::remove(data / "settings.db-wal");
    EXPECT_EQ(Prefs({"get", keys::kMoney}).out, "int 7\n");
    for (auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

TEST_F(ProgramTest, AScriptMustBeASmallRegularFile) {
    const fs::path big = scratch / "big.txt";
    {
        std::ofstream f(big);
        const std::string line = "1 move 10 10\n";
        // Each line has 13 bytes and the loop writes 80660 of them, 1048580 bytes in all, which is
        // 4 more than 1 MiB. The enclosing block closes the stream, so the file is complete before
        // the program reads it.
        for (size_t n = 0; n <= (1u << 20) / line.size(); ++n)
            f << line;
    }
    const fs::path small = scratch / "small.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes the file.
    std::ofstream(small) << "1 press 10 10\n2 release\n";
    struct Case {
        std::string path;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"/dev/zero", 2, "not a regular file"},
        {scratch.string(), 2, "not a regular file"},
        {big.string(), 2, "larger than"},
        {(scratch / "missing").string(), 2, "cannot read"},
        {small.string(), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome o = RunProgram(
            {"--headless", "--frames", "3", "--script", c.path, "--data-dir", data.string()}, scratch);
        EXPECT_EQ(o.code, c.code) << o.err;
        // For the accepted script the expected text is empty, and find returns 0 for that, so only
        // the exit code decides.
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
}

} // namespace

namespace {

// The bot plays every level to its result, whether the result screens are held by interstitials or
// not (the wait shifts how the wheel meets each obstacle): no level leaves the wheel stuck.
TEST_F(ProgramTest, AutoplayEndsEveryLevel) {
    for (const char* ads : {"fill", "nofill"}) {
        SCOPED_TRACE(ads);
        // Both ad modes start from an empty folder with the same seed, so progress from the first
        // run cannot carry over into the second.
        fs::remove_all(data);
        const Outcome o = RunProgram({"--headless", "--autoplay", "--levels", "12", "--seed", "1",
                                      "--data-dir", data.string(), "--ads", ads},
                                     scratch);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.err.find("did not end"), std::string::npos) << o.err;
        // The bot prints one line per finished level, so 12 newlines mean that all 12 levels
        // reached a result.
        EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 12) << o.out;
    }
}

// --ads: a mode or a list of rewarded outcomes runs; anything else is refused with the usage.
TEST_F(ProgramTest, AdsTakesAModeOrARewardedScript) {
    struct Row {
        const char* value;
        int code;
    };
    // An empty entry inside a list is refused like an unknown word, and so is an empty value.
    for (const Row row : {Row{"offline", 0}, Row{"reward-close,close-reward,nofill", 0}, Row{"bogus", 2},
                          Row{"close,,nofill", 2}, Row{"", 2}}) {
        const Outcome o = RunProgram(
            {"--headless", "--frames", "3", "--data-dir", data.string(), "--ads", row.value}, scratch);
        EXPECT_EQ(o.code, row.code) << "'" << row.value << "': " << o.err;
        if (row.code == 2) {
            EXPECT_NE(o.err.find("usage:"), std::string::npos) << row.value;
        }
    }
}

} // namespace

namespace {

using nlohmann::json;

std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{') out.push_back(json::parse(line));
    return out;
}

// A lock file that cannot be opened is refused like a busy lock: which file, exit 1, nothing played or
// changed.
TEST_F(ProgramTest, ALockThatCannotBeTakenIsRefusedLikeABusyOne) {
    struct Case {
        const char* name;
        bool needsNonRoot; // permissions do not stop root
        void (*apply)(const fs::path& lock);
    };
    const Case cases[] = {
        {"a folder in its place", false, [](const fs::path& lock) { fs::create_directory(lock); }},
        {"a file that may not be opened", true,
         [](const fs::path& lock) {
             std::ofstream(lock) << "1\n";
             fs::permissions(lock, fs::perms::none);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && geteuid() == 0) continue;
        fs::remove_all(data);
        ASSERT_EQ(Prefs({"set", keys::kMoney, "int", "7"}).code, 0);
        const fs::path lock = data / "peoplewheel.lock";
        fs::remove(lock);
        c.apply(lock);
        const Outcome game =
            RunProgram({"--headless", "--autoplay", "--levels", "1", "--data-dir", data.string()}, scratch);
        EXPECT_EQ(game.code, 1) << game.err;
        EXPECT_NE(game.err.find(lock.string()), std::string::npos) << game.err;
        EXPECT_EQ(game.out, "") << "a level was played";
        const Outcome set = Prefs({"set", keys::kMoney, "int", "9"});
        EXPECT_EQ(set.code, 1) << set.err;
        EXPECT_NE(set.err.find(lock.string()), std::string::npos) << set.err;
        EXPECT_EQ(Prefs({"get", keys::kMoney}).out, "int 7\n");
        fs::permissions(lock, fs::perms::owner_all);
    }
}

// A data folder that is not a folder, or cannot be made, stops the game before it plays.
TEST_F(ProgramTest, ADataFolderThatCannotBeUsedStopsBeforePlaying) {
    const fs::path file = scratch / "a-file";
    std::ofstream(file) << "not a folder\n";
    const fs::path locked = scratch / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        fs::path dir;
        bool needsNonRoot;
    };
    for (const Case& c : {Case{file, false}, Case{file / "inside", false}, Case{locked / "new", true}}) {
        SCOPED_TRACE(c.dir);
        if (c.needsNonRoot && geteuid() == 0) continue;
        const Outcome o =
            RunProgram({"--headless", "--autoplay", "--levels", "1", "--data-dir", c.dir.string()}, scratch);
        EXPECT_EQ(o.code, 1) << o.err;
        EXPECT_NE(o.err.find("cannot use the data folder " + c.dir.string()), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "") << "a level was played";
    }
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(Slurp(file), "not a folder\n");
}

// SIGTERM and SIGINT are a quit: the quit-time saves run (the offline income's clock is stored as
// the moment of quitting) and the program exits 0.
TEST_F(ProgramTest, TermAndInterruptSignalsAreAQuit) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove_all(data);
        const fs::path run = scratch / "run";
        fs::create_directories(run);
        // Without upgrades bought (a purchase stores the clock too), only launch and quit store it.
        const pid_t pid = Spawn({PEOPLEWHEEL, "--headless", "--autoplay", "--levels", "100000", "--seed", "1",
                                 "--autoplay-upgrades", "off", "--data-dir", data.string()},
                                run);
        ASSERT_GT(pid, 0);
        // Two levels played: the game is well past its start.
        auto played = [&] {
            const std::string out = Slurp(run / "stdout");
            return std::count(out.begin(), out.end(), '\n');
        };
        for (int i = 0; i < 6000 && played() < 2; ++i)
            usleep(20'000);
        usleep(200'000);
        // The offline income's clock counts ticks of 100 ns from the year 1.
        const long long signalled =
            621355968000000000LL +
            std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
        kill(pid, sig);
        const Outcome o = Wait(pid, run);
        EXPECT_EQ(o.code, 0) << o.err;
        const std::string stored = Prefs({"get", keys::kIncomeTime}).out;
        ASSERT_TRUE(stored.starts_with("string ")) << "no clock stored at quit: " << stored;
        EXPECT_GE(std::stoll(stored.substr(7)), signalled) << stored;
    }
}

// A data folder on a disk with 1 MB free (a small memory file system in a private mount namespace,
// where the machine allows one): every level's progress is saved, the analytics record and the log
// taking their share of the space.
TEST_F(ProgramTest, ProgressSurvivesADataFolderWithOneMegabyteFree) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "this machine gives no private mount namespace";
    fs::create_directories(data);
    const std::string script =
        "set -e; mount -t tmpfs -o size=1m tmpfs \"$1\"; "
        "\"$2\" prefs set hasAnalyticsConsent int 1 --data-dir \"$1\" >/dev/null; "
        "\"$2\" --headless --autoplay --levels 80 --seed 1 --ads nofill --data-dir \"$1\" >\"$3/lines\"; "
        "\"$2\" prefs get level --data-dir \"$1\" >\"$3/level\"; "
        "\"$2\" prefs get money --data-dir \"$1\" >\"$3/money\"";
    const pid_t pid = Spawn(
        {"unshare", "-rm", "sh", "-c", script, "sh", data.string(), PEOPLEWHEEL, scratch.string()}, scratch);
    const Outcome run = Wait(pid, scratch);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto lines = JsonLines(Slurp(scratch / "lines"));
    ASSERT_EQ(lines.size(), 80u);
    int level = 0;
    for (const json& l : lines)
        level += l.value("result", "") == "win" || l.value("reward", "") == "skip";
    const json& last = lines.back();
    const long long money = last.value("money", 0LL) - last.value("spent", 0LL) + last.value("paid", 0LL) +
                            last.value("offline", 0LL);
    EXPECT_EQ(Slurp(scratch / "level"), "int " + std::to_string(level) + "\n");
    EXPECT_EQ(Slurp(scratch / "money"), "int " + std::to_string(money) + "\n");
}

// --stats names what each speed figure counts: the whole run over the process's wall time, and the
// running levels alone.
TEST_F(ProgramTest, StatsGiveTheRunsAndTheRunningLevelsFactors) {
    const Outcome o = RunProgram(
        {"--headless", "--autoplay", "--levels", "2", "--seed", "1", "--stats", "--data-dir", data.string()},
        scratch);
    ASSERT_EQ(o.code, 0) << o.err;
    const auto lines = JsonLines(o.out);
    ASSERT_EQ(lines.size(), 3u);
    const json& stats = lines.back().at("stats");
    double levelSeconds = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        levelSeconds += lines[i].value("game_seconds", 0.0);
    EXPECT_GT(stats.at("run_realtime_factor").get<double>(), 0);
    EXPECT_GT(stats.at("level_realtime_factor").get<double>(), 0);
    EXPECT_GT(stats.at("level_wall_seconds").get<double>(), 0);
    EXPECT_LT(stats.at("level_wall_seconds").get<double>(), stats.at("wall_seconds").get<double>());
    EXPECT_LT(stats.at("level_frames").get<long long>(), stats.at("frames").get<long long>());
    // The running part of each level: less than the level's whole time, which holds its menu.
    EXPECT_GT(stats.at("level_game_seconds").get<double>(), 0.5 * levelSeconds);
    EXPECT_LT(stats.at("level_game_seconds").get<double>(), levelSeconds);
    EXPECT_FALSE(stats.contains("realtime_factor")) << "a figure that does not say what it counts";
}

// Every test's name is short and made of plain characters, so it reads the same from build to build
// (no printed parameter bytes or addresses).
TEST(TestNames, AreShortAndPlain) {
    FILE* list = popen("'" PW_CTEST "' -N --test-dir '" PW_BUILD_DIR "' 2>/dev/null", "r");
    ASSERT_NE(list, nullptr);
    std::string text;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, list))
        text.append(buf, n);
    ASSERT_EQ(pclose(list), 0);
    std::istringstream in(text);
    const std::regex entry(R"(^\s*Test\s+#[0-9]+: (.*)$)");
    std::string line;
    int names = 0;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, entry)) continue;
        const std::string name = m[1];
        ++names;
        EXPECT_LE(name.size(), 120u) << name;
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char ch) {
            return std::isalnum(static_cast<unsigned char>(ch)) || std::strchr("_./-", ch);
        })) << name;
    }
    EXPECT_GT(names, 0) << text;
}

} // namespace
