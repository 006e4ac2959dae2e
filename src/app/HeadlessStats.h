#pragma once
// Figures of a headless run, printed with --stats: real-time factor (game seconds per wall second),
// frame-cost percentiles, peak memory and the largest number of live objects.
#include <chrono>
#include <string>
#include <vector>

namespace app {

class HeadlessStats {
public:
    void BeginFrame() { start_ = std::chrono::steady_clock::now(); }
    void EndFrame();
    // One line of JSON with the figures.
    std::string Report(double gameSeconds) const;

private:
    std::chrono::steady_clock::time_point start_;
    std::vector<float> frameMicros_;
    double wallSeconds_ = 0;
};

// Peak resident memory of this process in MiB.
double PeakMemoryMiB();

} // namespace app
