#pragma once
// Figures of a headless run, printed with --stats: real-time factor (game seconds per wall second),
// frame-cost percentiles, peak memory and the largest number of live objects.
//
// Frame costs go into a fixed histogram of buckets 1% wide (from 1 microsecond to 100 seconds), so the
// figures take the same memory however long the run; a percentile is the middle of its bucket, within
// half a percent of the exact value.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace app {

class HeadlessStats {
public:
    void BeginFrame() { start_ = std::chrono::steady_clock::now(); }
    void EndFrame();
    // One frame that took `seconds` of wall time.
    void AddFrame(double seconds);
    // One line of JSON with the figures.
    std::string Report(double gameSeconds) const;
    // The frame-cost percentile `p` (0..1) in microseconds; 0 before any frame.
    double PercentileMicros(double p) const;
    std::uint64_t frames() const { return frames_; }

    static constexpr double kBucketRatio = 1.01;
    static constexpr int kBuckets = 2700; // 1.01^2700 > 1e11: 1 us to 100 s

private:
    std::chrono::steady_clock::time_point start_;
    std::array<std::uint64_t, kBuckets> counts_{};
    std::uint64_t frames_ = 0;
    double wallSeconds_ = 0;
};

// Peak resident memory of this process in MiB.
double PeakMemoryMiB();

} // namespace app
