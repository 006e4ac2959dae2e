// Generated levels are fair: a hundred generated levels played by the autoplay bot in the headless
// program, for each of five seeds, and not one of them is lost to a layout the wheel cannot pass (the
// generated level's guards: the wheel fell off the track, stands still on it, or is held down on a
// wall). Lost levels as such are fine: the bot runs out of members like a player does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

class GeneratedSweep : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedSweep, NoLevelIsLostToAnImpassableLayout) {
    const int seed = GetParam();
    constexpr int kLevels = 100;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("pw-sweep-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "run.jsonl").string(), err = (dir / "run.err").string();
    const std::string args = "--headless --autoplay --levels " + std::to_string(kLevels) + " --seed " +
                             std::to_string(seed) + " --level-source generated";
    const std::string cmd = std::string("\"") + PEOPLEWHEEL_BIN + "\" " + args + " --data-dir \"" +
                            (dir / "data").string() + "\" >\"" + out + "\" 2>\"" + err + "\"";
    const int rc = std::system(cmd.c_str());

    int lines = 0, wins = 0;
    std::ifstream produced(out);
    for (std::string line; std::getline(produced, line);) {
        if (line.empty() || line[0] != '{') continue;
        ++lines;
        if (line.find("\"result\": \"win\"") != std::string::npos) ++wins;
    }
    std::string guards;
    std::ifstream warnings(err);
    for (std::string line; std::getline(warnings, line);)
        if (line.find("generated track; the level is lost") != std::string::npos) guards += line + "\n";
    std::filesystem::remove_all(dir);

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(lines, kLevels);
    EXPECT_GT(wins, kLevels / 2);
    EXPECT_EQ(guards, "") << "replay: peoplewheel " << args << " (PW_BOT_TRACE=1 traces the wheel)";
}

INSTANTIATE_TEST_SUITE_P(FiveSeeds, GeneratedSweep, ::testing::Values(1, 2, 3, 4, 5),
                         [](const auto& p) { return "seed" + std::to_string(p.param); });

} // namespace
