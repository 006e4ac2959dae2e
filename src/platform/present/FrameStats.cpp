/*
 * Collects the timings and counts of each frame in lists and turns them into a text report of
 * percentiles, averages and slow frames. The Add methods append to the lists, and Report takes
 * equal positions as the same frame, so each has to be called once for a frame; the interval list
 * is the exception and is lined up by its end. The times since the first frame given to AddWhole
 * separate the start, its first second, from the frames judged for hitches.
 */
#include "platform/present/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <sys/resource.h>

namespace present {

void FrameStats::Add(double cpuMs, double threadMs, double intervalMs, int drawCalls, int uiDrawCalls) {
    cpu_.push_back(cpuMs);
    thread_.push_back(threadMs);
    // A frame without an interval before it passes 0 or less and is left out, as a 0 would pull
    // down the percentiles and raise the frame rate.
    if (intervalMs > 0) interval_.push_back(intervalMs);
    draws_.push_back(drawCalls);
    uiDraws_.push_back(uiDrawCalls);
}

void FrameStats::AddParts(double collectMs, double drawMs, double uiMs) {
    collect_.push_back(collectMs);
    submit_.push_back(drawMs);
    ui_.push_back(uiMs);
}

void FrameStats::AddWhole(double frameMs, double swapMs, double sinceFirstMs) {
    whole_.push_back(frameMs);
    swap_.push_back(swapMs);
    began_.push_back(sinceFirstMs);
}

// With 5 frames and 4 intervals the offset is 1, so interval 0 is judged by the start time of
// frame 1. This needs the left-out intervals to be at the front. With no frame after the first
// second the result keeps its defaults.
FrameStats::Hitches FrameStats::HitchesOf(const std::vector<double>& values) const {
    // The interval list skips the first frame (it has no interval before it): align by the end.
    const size_t offset = began_.size() - std::min(began_.size(), values.size());
    std::vector<double> counted;
    for (size_t i = 0; i < values.size(); ++i)
        if (i + offset < began_.size() && began_[i + offset] >= 1000.0) counted.push_back(values[i]);
    Hitches h;
    if (counted.empty()) return h;
    h.median = Percentile(counted, 50);
    for (double v : counted) {
        h.worst = std::max(h.worst, v);
        // For 16, 16, 17 and 40 ms the median is 16, so only the 40 counts; exactly twice the
        // median does not.
        if (v > 2 * h.median) ++h.over;
    }
    return h;
}

double FrameStats::ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    // User and system time of all the process's threads together, so it can grow faster than the
    // wall clock.
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The clock's zero point is arbitrary, so only differences between two calls mean anything; it
// does not jump when the system time is set.
double FrameStats::WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The list comes in as a copy because sorting it in place would lose the frame order that the
// other figures rely on.
double FrameStats::Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The nearest rank, counted from 1: of 10 values p50 takes the 5th and p95 the 10th, as 9.5
    // rounds up. The result is a measured value, not a blend of two.
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(v.size()));
    const size_t i = static_cast<size_t>(std::max(1.0, rank)) - 1;
    return v[std::min(i, v.size() - 1)];
}

void FrameStats::AddTriangles(long long scene, long long shadow) {
    triangles_.push_back(static_cast<double>(scene));
    shadowTriangles_.push_back(static_cast<double>(shadow));
}

std::string FrameStats::Report() const {
    auto mean = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    };
    auto maxOf = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    char buf[2000];
    const Hitches fh = FrameHitches(), ih = IntervalHitches();
    const double meanInterval = mean(interval_);
    // Both count from the starting marks: 500 ms of processor time over 1000 ms and 50 frames
    // reads as 10 ms per frame and 50% of one core. Several busy threads can take it past 100%.
    const double processMs = ProcessCpuMs() - processCpuStartMs_, wallMs = WallMs() - wallStartMs_;
    // The arguments follow the order of the conversions in the text, and a type that does not fit
    // its conversion is undefined behaviour, so change both together.
    std::snprintf(
        buf, sizeof buf,
        "frames: %d, %.1f fps\n"
        "whole frame ms (game, render submission, buffer swap): p50 %.2f  p95 %.2f  p99 %.2f  max %.2f\n"
        "  of which buffer swap: p50 %.2f  p95 %.2f\n"
        "process cpu ms per frame, every thread (rasteriser and audio included): %.2f, %.0f%% of one core\n"
        "cpu ms per frame before the swap (game, animation, render submission): p50 %.2f  p95 %.2f  p99 %.2f "
        " max %.2f\n"
        "  main thread's own cpu time: p50 %.2f  p95 %.2f  p99 %.2f\n"
        "  of which scene walk p50 %.2f, scene drawing p50 %.2f  p95 %.2f, ui p50 %.2f\n"
        "frame interval ms: p50 %.2f  p95 %.2f  p99 %.2f\n"
        "draw calls per frame: scene %.1f (max %.0f), ui %.1f (max %.0f)\n"
        "triangles per frame: scene %.0f (max %.0f), shadow map %.0f (max %.0f)\n"
        "first frame shown %.0f ms after start, the first scene %.0f ms\n"
        "after the first second: worst whole frame %.2f ms, %d over twice the median (%.2f ms); "
        "worst interval %.2f ms, %d over twice the median (%.2f ms)\n",
        frames(), meanInterval > 0 ? 1000.0 / meanInterval : 0.0, Percentile(whole_, 50),
        Percentile(whole_, 95), Percentile(whole_, 99), maxOf(whole_), Percentile(swap_, 50),
        Percentile(swap_, 95), frames() > 0 ? processMs / frames() : 0.0,
        wallMs > 0 ? 100.0 * processMs / wallMs : 0.0, Percentile(cpu_, 50), Percentile(cpu_, 95),
        Percentile(cpu_, 99), maxOf(cpu_), Percentile(thread_, 50), Percentile(thread_, 95),
        Percentile(thread_, 99), Percentile(collect_, 50), Percentile(submit_, 50), Percentile(submit_, 95),
        Percentile(ui_, 50), Percentile(interval_, 50), Percentile(interval_, 95), Percentile(interval_, 99),
        mean(draws_), maxOf(draws_), mean(uiDraws_), maxOf(uiDraws_), mean(triangles_), maxOf(triangles_),
        mean(shadowTriangles_), maxOf(shadowTriangles_), firstFrameMs_, firstSceneMs_, fh.worst, fh.over,
        fh.median, ih.worst, ih.over, ih.median);
    std::string report = buf;
    // The start's stalls, which the hitch figures leave out: the slowest frame after the first within
    // the first second (a software rasteriser compiles each new shader on first use).
    double worst = 0;
    int at = 0;
    for (size_t i = 1; i < whole_.size() && i < began_.size() && began_[i] < 1000.0; ++i)
        if (whole_[i] > worst) {
            worst = whole_[i];
            at = static_cast<int>(i) + 1;
        }
    if (at > 0) {
        std::snprintf(buf, sizeof buf,
                      "in the first second, after the first frame: worst whole frame %.2f ms (frame %d)\n",
                      worst, at);
        report += buf;
    }
    // The slowest frames after the first second, with their parts, to tell what made them slow (the
    // game's own work, the scene's submission, or the swap waiting for the rasteriser).
    std::vector<size_t> late;
    for (size_t i = 0; i < whole_.size() && i < began_.size(); ++i)
        if (began_[i] >= 1000.0) late.push_back(i);
    const size_t shown = std::min<size_t>(3, late.size());
    // Only the entries to be shown are sorted, slowest first; the rest stay in no set order.
    std::partial_sort(late.begin(), late.begin() + static_cast<std::ptrdiff_t>(shown), late.end(),
                      [&](size_t a, size_t b) { return whole_[a] > whole_[b]; });
    // A list with fewer entries, such as parts that were not recorded, reads as 0.
    auto of = [](const std::vector<double>& v, size_t i) { return i < v.size() ? v[i] : 0.0; };
    for (size_t k = 0; k < shown; ++k) {
        const size_t i = late[k];
        std::snprintf(buf, sizeof buf,
                      "slow frame %zu at %.2f s: whole %.2f ms = before the swap %.2f (main thread %.2f; "
                      "scene walk %.2f, scene drawing %.2f, ui %.2f) + swap %.2f; scene draws %.0f, "
                      "triangles %.0f + %.0f into the shadow map\n",
                      i + 1, began_[i] / 1000.0, whole_[i], of(cpu_, i), of(thread_, i), of(collect_, i),
                      of(submit_, i), of(ui_, i), of(swap_, i), of(draws_, i), of(triangles_, i),
                      of(shadowTriangles_, i));
        report += buf;
    }
    return report;
}

} // namespace present
