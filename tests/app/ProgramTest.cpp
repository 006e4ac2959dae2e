// The program as a user runs it: exit codes and messages for hostile arguments and files, the data
// folder's lock, and the prefs tool on a store that cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/storage/DataFolderLock.h"
#include "support/HeadlessGame.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs peoplewheel with `args` and waits for it.
Outcome RunProgram(const std::vector<std::string>& args, const fs::path& scratch) {
    std::vector<std::string> all = {PEOPLEWHEEL};
    all.insert(all.end(), args.begin(), args.end());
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
    Outcome o;
    if (posix_spawn(&pid, PEOPLEWHEEL, &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&fa);
    o.out = Slurp(out);
    o.err = Slurp(err);
    return o;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = MakeTempDir("pw-program");
        data = scratch / "data";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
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
    ASSERT_EQ(Prefs({"set", "money", "int", "7"}).code, 0);
    engine::DataFolderLock game;
    std::string why;
    ASSERT_EQ(game.Acquire(data, why), engine::DataFolderLock::Result::Held) << why;

    engine::DataFolderLock second;
    EXPECT_EQ(second.Acquire(data, why), engine::DataFolderLock::Result::Busy);
    EXPECT_NE(why.find(std::to_string(getpid())), std::string::npos) << why;

    for (const auto& args : std::vector<std::vector<std::string>>{{"prefs", "set", "money", "int", "9"},
                                                                  {"prefs", "delete", "money"},
                                                                  {"--headless", "--frames", "1"}}) {
        auto all = args;
        all.push_back("--data-dir");
        all.push_back(data.string());
        const Outcome o = RunProgram(all, scratch);
        EXPECT_EQ(o.code, 1) << args[0] << " " << args[1];
        EXPECT_NE(o.err.find("another peoplewheel"), std::string::npos) << o.err;
    }
    EXPECT_EQ(Prefs({"get", "money"}).out, "int 7\n");
    EXPECT_EQ(Prefs({"list"}).code, 0);

    game.Release();
    EXPECT_EQ(Prefs({"set", "money", "int", "9"}).code, 0);
    EXPECT_EQ(RunProgram({"--headless", "--frames", "1", "--data-dir", data.string()}, scratch).code, 0);
}

TEST_F(ProgramTest, PrefsOnAStoreThatCannotBeWrittenFailsAndKeepsIt) {
    ASSERT_EQ(Prefs({"set", "money", "int", "7"}).code, 0);
    fs::create_directory(data / "settings.db-wal"); // SQLite cannot open its journal
    const Outcome set = Prefs({"set", "money", "int", "9"});
    EXPECT_EQ(set.code, 1);
    EXPECT_NE(set.err.find("cannot be saved"), std::string::npos) << set.err;
    EXPECT_EQ(Prefs({"get", "money"}).out, "int 7\n");
    fs::remove(data / "settings.db-wal");
    EXPECT_EQ(Prefs({"get", "money"}).out, "int 7\n");
    for (auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
}

TEST_F(ProgramTest, AScriptMustBeASmallRegularFile) {
    const fs::path big = scratch / "big.txt";
    {
        std::ofstream f(big);
        const std::string line = "1 move 10 10\n";
        for (size_t n = 0; n <= (1u << 20) / line.size(); ++n)
            f << line;
    }
    const fs::path small = scratch / "small.txt";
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
        fs::remove_all(data);
        const Outcome o = RunProgram({"--headless", "--autoplay", "--levels", "12", "--seed", "1",
                                      "--data-dir", data.string(), "--ads", ads},
                                     scratch);
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.err.find("did not end"), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 12) << o.out;
    }
}

// --ads: a mode or a list of rewarded outcomes runs; anything else is refused with the usage.
TEST_F(ProgramTest, AdsTakesAModeOrARewardedScript) {
    struct Row {
        const char* value;
        int code;
    };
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
