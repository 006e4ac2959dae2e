/*
 * Turns measured frame times into one line of JSON figures. BeginFrame stamps the clock, EndFrame
 * passes the elapsed time to AddFrame, and AddFrame files it in a histogram and, while a level
 * runs, in the level sums. Report reads those totals and asks PercentileMicros for the
 * percentiles, so frames have to be added before it is called.
 */
#include "app/HeadlessStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

#include "platform/engine/Engine.h"

namespace app {

// Needs BeginFrame first: start_ keeps its old stamp otherwise, and the frame would be charged for
// the time since then.
void HeadlessStats::EndFrame(double gameSeconds, bool levelRunning) {
    AddFrame(std::chrono::duration<double>(Clock::now() - start_).count(), gameSeconds, levelRunning);
}

void HeadlessStats::AddFrame(double seconds, double gameSeconds, bool levelRunning) {
    // A NaN or infinite cost could not be cast to a bucket number, and one in the level sums would
    // stay there for the rest of the run.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    if (!std::isfinite(gameSeconds) || gameSeconds < 0) gameSeconds = 0;
    const double us = seconds * 1e6;
    // 100 us gives log ratio 462.8, so bucket 463, which PercentileMicros reads back as
    // 1.01^462.5, about 99.7 us.
    const int bucket = us <= 1.0 ? 0 : static_cast<int>(std::log(us) / std::log(kBucketRatio)) + 1;
    counts_[static_cast<std::size_t>(std::min(bucket, kBuckets - 1))] += 1;
    ++frames_;
    if (levelRunning) {
        ++levelFrames_;
        levelGameSeconds_ += gameSeconds;
        levelWallSeconds_ += seconds;
    }
}

double HeadlessStats::PercentileMicros(double p) const {
    if (frames_ == 0) return 0;
    // The rank of the frame asked for, counted from 1, as in a sorted list of every frame.
    const double at = std::clamp(p, 0.0, 1.0) * static_cast<double>(frames_ - 1);
    // With 10 frames and p = 0.95, at is 8.55, rounded to 9, so rank 10: the slowest frame.
    const auto rank = static_cast<std::uint64_t>(std::llround(at)) + 1;
    std::uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += counts_[static_cast<std::size_t>(b)];
        if (seen >= rank) {
            if (b == 0) return 1.0;
            // Bucket b holds costs from ratio^(b-1) to ratio^b microseconds: its geometric middle.
            return std::pow(kBucketRatio, static_cast<double>(b) - 0.5);
        }
    }
    return std::pow(kBucketRatio, kBuckets - 1);
}

double PeakMemoryMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in KiB.
    return u.ru_maxrss / 1024.0;
}

std::string HeadlessStats::Report(double gameSeconds) const {
    return Report(gameSeconds, std::chrono::duration<double>(Clock::now() - processStart_).count());
}

std::string HeadlessStats::Report(double gameSeconds, double wallSeconds) const {
    auto pct = [&](double p) { return PercentileMicros(p); };
    // Without wall time the factor is 0, since inf or nan would not be valid JSON.
    auto factor = [](double game, double wall) { return wall > 0 ? game / wall : 0.0; };
    char buf[768];
    std::snprintf(buf, sizeof buf,
                  "{\"stats\": {\"frames\": %llu, \"game_seconds\": %.2f, \"wall_seconds\": %.3f, "
                  "\"run_realtime_factor\": %.1f, \"level_frames\": %llu, \"level_game_seconds\": %.2f, "
                  "\"level_wall_seconds\": %.3f, \"level_realtime_factor\": %.1f, \"frame_us_p50\": %.1f, "
                  "\"frame_us_p95\": %.1f, \"frame_us_p99\": %.1f, \"peak_memory_mib\": %.1f, "
                  "\"peak_live_objects\": %d}}",
                  static_cast<unsigned long long>(frames_), gameSeconds, wallSeconds,
                  factor(gameSeconds, wallSeconds), static_cast<unsigned long long>(levelFrames_),
                  levelGameSeconds_, levelWallSeconds_, factor(levelGameSeconds_, levelWallSeconds_),
                  pct(0.5), pct(0.95), pct(0.99), PeakMemoryMiB(),
                  engine::Engine::Get().peakLiveObjectCount());
    return buf;
}

} // namespace app
