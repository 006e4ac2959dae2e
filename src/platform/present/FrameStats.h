#pragma once
// Frame figures for --stats: the CPU part of each frame (game, animation and render submission, up to
// the buffer swap), the interval between frames, and draw calls per frame.
#include <string>
#include <vector>

namespace present {

class FrameStats {
public:
    void Add(double cpuMs, double threadMs, double intervalMs, int drawCalls, int uiDrawCalls);
    // Where the CPU time of a frame went: walking the scene, culling/batching/GL calls, the UI.
    void AddParts(double collectMs, double drawMs, double uiMs);
    // Triangles submitted in the frame: through the cameras and into the shadow map.
    void AddTriangles(long long scene, long long shadow);
    // The whole frame, buffer swap included, and the swap alone; `sinceFirstMs` is when the frame
    // began, counted from the start of the first frame.
    void AddWhole(double frameMs, double swapMs, double sinceFirstMs);
    void SetFirstFrameMs(double ms) { firstFrameMs_ = ms; }
    // The first frame drawn through a camera (the first scene is loaded at the end of frame 1).
    void SetFirstSceneMs(double ms) { firstSceneMs_ = ms; }
    int frames() const { return static_cast<int>(cpu_.size()); }
    // The p-th percentile (0..100, nearest rank) of the values; 0 for none.
    static double Percentile(std::vector<double> values, double p);
    // Hitches: frames beginning after the first second of the run whose figure is more than twice the
    // median of those frames.
    struct Hitches {
        double median = 0, worst = 0;
        int over = 0; // frames above twice the median
    };
    // Of the whole frame (its work, before and with the swap) and of the interval to the next frame.
    Hitches FrameHitches() const { return HitchesOf(whole_); }
    Hitches IntervalHitches() const { return HitchesOf(interval_); }
    // A few lines for the terminal.
    std::string Report() const;

private:
    Hitches HitchesOf(const std::vector<double>& values) const;
    std::vector<double> cpu_, thread_, interval_, draws_, uiDraws_, collect_, submit_, ui_, whole_, swap_,
        triangles_, shadowTriangles_;
    // When each frame began (ms from the first frame's start) and the index of the first frame of the
    // second second (the frames before it are the start's and are not counted as hitches).
    std::vector<double> began_;
    // The process's CPU time (every thread: the rasteriser's and the audio's too) and the wall clock
    // when the counting began.
    double processCpuStartMs_ = ProcessCpuMs();
    double wallStartMs_ = WallMs();
    static double ProcessCpuMs();
    static double WallMs();
    double firstFrameMs_ = -1, firstSceneMs_ = -1;
};

} // namespace present
