#pragma once
// Figures of a headless run, printed with --stats as one line of JSON:
//   frames, game_seconds            every frame of the run, and the game time they covered
//   wall_seconds                    the process's wall time, from the start of main to the report
//   run_realtime_factor             game_seconds / wall_seconds: the whole run, start-up, menus, result
//                                   screens, ads and the autoplay bot included
//   level_frames, level_game_seconds, level_wall_seconds
//                                   the frames in which a level was running (from the run's start to
//                                   its end), their game time, and their wall time (the bot's share in
//                                   each frame included)
//   level_realtime_factor           level_game_seconds / level_wall_seconds: the speed of play itself
//   frame_us_p50, _p95, _p99        percentiles of the cost of one frame (the bot's share included)
//   peak_memory_mib, peak_live_objects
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
    using Clock = std::chrono::steady_clock;

    // `processStart`: when the process began (the wall time of the run counts from there).
    explicit HeadlessStats(Clock::time_point processStart = Clock::now()) : processStart_(processStart) {}

    // Around one frame, everything the program does for it (the bot's turn included). `levelRunning`:
    // a level was running when the frame began; `gameSeconds`: the game time the frame advanced.
    void BeginFrame() { start_ = Clock::now(); }
    void EndFrame(double gameSeconds, bool levelRunning);
    // One frame that took `seconds` of wall time.
    void AddFrame(double seconds, double gameSeconds = 0, bool levelRunning = false);
    // The figures, with `gameSeconds` of game time for the whole run and the wall time taken now.
    std::string Report(double gameSeconds) const;
    // The same with the process's wall time given.
    std::string Report(double gameSeconds, double wallSeconds) const;
    // The frame-cost percentile `p` (0..1) in microseconds; 0 before any frame.
    double PercentileMicros(double p) const;
    std::uint64_t frames() const { return frames_; }

    static constexpr double kBucketRatio = 1.01;
    static constexpr int kBuckets = 2700; // 1.01^2700 > 1e11: 1 us to 100 s

private:
    Clock::time_point processStart_;
    Clock::time_point start_;
    std::array<std::uint64_t, kBuckets> counts_{};
    std::uint64_t frames_ = 0;
    std::uint64_t levelFrames_ = 0;
    double levelGameSeconds_ = 0;
    double levelWallSeconds_ = 0;
};

// Peak resident memory of this process in MiB.
double PeakMemoryMiB();

} // namespace app
