// The fixed-seed autoplay run against its recording (tests/scenarios/golden, made by
// scripts/record-golden): twenty levels played by the bot in the headless program from a fresh data
// folder (ads never fill: the run is about the game's rules) must end exactly as recorded, level by
// level. Work on speed must leave every figure of the run as it was; a change that means to alter the
// game records the file again.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

std::vector<ordered_json> ParseLines(std::istream& in) {
    std::vector<ordered_json> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '{') continue;
        auto j = ordered_json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("level")) continue;
        j.erase("wall_seconds"); // the only figure that depends on the machine
        out.push_back(std::move(j));
    }
    return out;
}

TEST(AutoplayGoldenTest, TwentyLevelsWithSeed3AndNoAdsEndAsRecorded) {
    std::ifstream golden(GOLDEN_DIR "/autoplay_seed3_20levels.jsonl");
    ASSERT_TRUE(golden) << "missing recording; run scripts/record-golden";
    const auto expected = ParseLines(golden);
    ASSERT_EQ(expected.size(), 20u);

    const auto dir = std::filesystem::temp_directory_path() / ("pw-golden-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "run.jsonl").string();
    const std::string cmd = std::string("\"") + PEOPLEWHEEL_BIN +
                            "\" --headless --autoplay --levels 20 --seed 3 --ads nofill --data-dir \"" +
                            (dir / "data").string() + "\" >\"" + out + "\" 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    std::ifstream produced(out);
    const auto actual = ParseLines(produced);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(rc, 0);

    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(actual[i].dump(), expected[i].dump()) << "first difference at level " << i + 1;
}

} // namespace
