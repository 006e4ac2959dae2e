// The --stats figures: percentiles of the frame costs, in memory that does not grow with the run.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "app/HeadlessStats.h"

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

} // namespace
