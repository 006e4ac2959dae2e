#include "app/HeadlessStats.h"

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

#include "platform/engine/Engine.h"

namespace app {

void HeadlessStats::EndFrame() {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    wallSeconds_ += s;
    frameMicros_.push_back(static_cast<float>(s * 1e6));
}

double PeakMemoryMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

std::string HeadlessStats::Report(double gameSeconds) const {
    auto sorted = frameMicros_;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) -> double {
        if (sorted.empty()) return 0;
        const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * (sorted.size() - 1) + 0.5));
        return sorted[i];
    };
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"stats\": {\"frames\": %zu, \"game_seconds\": %.2f, \"wall_seconds\": %.3f, "
                  "\"realtime_factor\": %.1f, \"frame_us_p50\": %.1f, \"frame_us_p95\": %.1f, "
                  "\"frame_us_p99\": %.1f, \"peak_memory_mib\": %.1f, \"peak_live_objects\": %d}}",
                  sorted.size(), gameSeconds, wallSeconds_, wallSeconds_ > 0 ? gameSeconds / wallSeconds_ : 0.0,
                  pct(0.5), pct(0.95), pct(0.99), PeakMemoryMiB(), engine::Engine::Get().peakLiveObjectCount());
    return buf;
}

} // namespace app
