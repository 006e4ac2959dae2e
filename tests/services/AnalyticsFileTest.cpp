// The analytics record on a disk that fills up: whole lines or nothing, one error for the run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <fstream>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/services/Analytics.h"
#include "support/HeadlessGame.h"

namespace {

using engine::Analytics;

TEST(AnalyticsFile, AFullDiskLeavesOnlyWholeLines) {
    const auto dir = MakeTempDir("pw-analytics");
    engine::Application::SetDataPath(dir);
    Analytics::Reset();
    Analytics::Initialize();
    Analytics::NewDesignEvent("before");
    const auto file = dir / "analytics.jsonl";
    const auto size = std::filesystem::file_size(file);

    // The file may grow by 20 more bytes: the next record is cut short by the "disk".
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit full = old;
    full.rlim_cur = size + 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const int errors = engine::LogCount(engine::LogLevel::Error);
    Analytics::NewDesignEvent(std::string(200, 'x'));
    Analytics::NewDesignEvent(std::string(200, 'y'));
    const int loggedWhileFull = engine::LogCount(engine::LogLevel::Error) - errors;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    Analytics::NewDesignEvent("after");

    EXPECT_EQ(loggedWhileFull, 1);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> events;
    std::string line;
    while (std::getline(in, line))
        events.push_back(nlohmann::json::parse(line).at("event").get<std::string>());
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    Analytics::Reset();
    std::filesystem::remove_all(dir);
}

// A long session keeps only the newest records in memory; the file keeps every one.
TEST(AnalyticsFile, MemoryKeepsABoundedTailAndTheFileEverything) {
    const auto dir = MakeTempDir("pw-analytics");
    engine::Application::SetDataPath(dir);
    Analytics::Reset();
    Analytics::Initialize();
    const int total = static_cast<int>(Analytics::kKeptRecords) + 500;
    for (int i = 0; i < total; ++i)
        Analytics::NewDesignEvent("e" + std::to_string(i));

    const auto tail = Analytics::Events();
    ASSERT_EQ(tail.size(), Analytics::kKeptRecords);
    EXPECT_EQ(tail.front().at("event"), "e500");
    EXPECT_EQ(tail.back().at("event"), "e" + std::to_string(total - 1));
    std::ifstream in(dir / "analytics.jsonl", std::ios::binary);
    int lines = 0;
    std::string line;
    for (; std::getline(in, line); ++lines)
        EXPECT_EQ(nlohmann::json::parse(line).at("event"), "e" + std::to_string(lines));
    EXPECT_EQ(lines, total);
    Analytics::Reset();
    std::filesystem::remove_all(dir);
}

} // namespace
