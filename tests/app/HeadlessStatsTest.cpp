// The --stats figures: percentiles of the frame costs, in memory that does not grow with the run.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "app/HeadlessStats.h"

#include <nlohmann/json.hpp>

namespace {

TEST(HeadlessStats, PercentilesWithinHalfAPercentInFixedMemory) {
    static_assert(std::is_trivially_copyable_v<app::HeadlessStats>, "no storage that grows per frame");
    auto stats = std::make_unique<app::HeadlessStats>();
    EXPECT_EQ(stats->PercentileMicros(0.5), 0);
    // Three million frames (a long soak): 1 to 1000 microseconds, evenly.
    for (int i = 0; i < 3'000'000; ++i)
        stats->AddFrame((1 + i % 1000) * 1e-6);
    EXPECT_EQ(stats->frames(), 3'000'000u);
    struct Case {
        double p, micros;
    };
    for (const Case& c : {Case{0.5, 500}, Case{0.95, 950}, Case{0.99, 990}, Case{1.0, 1000}}) {
        SCOPED_TRACE(c.p);
        EXPECT_NEAR(stats->PercentileMicros(c.p), c.micros, c.micros * 0.006);
    }
    // Bad figures count as free frames; a very long one lands in the last bucket.
    stats->AddFrame(-1);
    stats->AddFrame(1e9);
    EXPECT_GT(stats->PercentileMicros(1.0), 1e11);
    EXPECT_NE(stats->Report(60).find("\"frames\": 3000002"), std::string::npos);
}

// The two speed figures count what their names say: the whole run over the process's wall time, and
// the frames of running levels over their own wall time.
TEST(HeadlessStats, RunAndLevelFactorsCountWhatTheySay) {
    auto stats = std::make_unique<app::HeadlessStats>();
    for (int i = 0; i < 30; ++i)
        stats->AddFrame(0.001, 1.0 / 60, true); // a running level: 1 ms a frame
    for (int i = 0; i < 90; ++i)
        stats->AddFrame(0.0001, 1.0 / 60, false); // menus and result screens: cheap
    const auto report = nlohmann::json::parse(stats->Report(2.0, 4.0)).at("stats");
    EXPECT_EQ(report.at("frames"), 120);
    EXPECT_EQ(report.at("level_frames"), 30);
    EXPECT_NEAR(report.at("run_realtime_factor").get<double>(), 0.5, 0.05);
    EXPECT_NEAR(report.at("level_game_seconds").get<double>(), 0.5, 0.01);
    EXPECT_NEAR(report.at("level_wall_seconds").get<double>(), 0.03, 0.001);
    EXPECT_NEAR(report.at("level_realtime_factor").get<double>(), 16.7, 0.1);
}

} // namespace
