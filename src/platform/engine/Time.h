#pragma once
// Game time. `now` and `delta` are scaled by the time scale (they stand still at scale 0); the
// unscaled and real-time values are not. Inside FixedUpdate and the physics callbacks `delta` is the
// fixed step. The clock is injected: the window uses the real clock, headless runs and tests a virtual
// clock that advances by a fixed frame time each frame (so real-time waits are deterministic there).
#include <chrono>
#include <memory>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Called once at the start of each frame; returns seconds since the clock was made.
    virtual double BeginFrame() = 0;
    // Seconds since the clock was made, as of now.
    virtual double Now() const = 0;
};

class RealClock : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    double BeginFrame() override { return Now(); }
    double Now() const override { return Seconds(Ticks()); }
    // Nanoseconds since the clock was made; every reading is Seconds() of one of these, so a recording
    // of the ticks gives back the very same readings.
    long long Ticks() const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    }
    static double Seconds(long long ticks) {
        return std::chrono::duration<double>(std::chrono::nanoseconds(ticks)).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

class VirtualClock : public Clock {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0; // the headless program's and the tests' frame
    explicit VirtualClock(double frameSeconds = kFrameSeconds) : step_(frameSeconds) {}
    double BeginFrame() override {
        if (started_) t_ += step_;
        started_ = true;
        return t_;
    }
    double Now() const override { return t_; }
    void SetFrameTime(double s) { step_ = s; }
    double frameTime() const { return step_; }
    // Moves the clock on without a frame (a long pause, say).
    void Advance(double s) { t_ += s; }

private:
    double step_;
    double t_ = 0;
    bool started_ = false;
};

class Time {
public:
    static double now() { return now_; }
    static float delta() { return inFixed_ ? fixedDelta_ : delta_; }
    static float fixedDelta() { return fixedDelta_; }
    static double fixedNow() { return fixedNow_; }
    static float scale() { return scale_; }
    static void SetScale(float s);
    static double unscaledNow() { return unscaledNow_; }
    static float unscaledDelta() { return unscaledDelta_; }
    // Real seconds since start (the virtual clock's time when headless).
    static double realtime();
    static long long frame() { return frame_; }
    static int targetFps() { return targetFps_; }
    static void SetTargetFps(int fps) { targetFps_ = fps; }
    // The longest frame the game sees: a longer stall is cut to this.
    static constexpr float kMaxDelta = 1.0f / 3.0f;
    // The physics step.
    static constexpr float kFixedDelta = 0.02f;
    static bool inFixedStep() { return inFixed_; }

private:
    friend class Engine;
    static inline double now_ = 0, unscaledNow_ = 0, fixedNow_ = 0;
    static inline float delta_ = 0, unscaledDelta_ = 0, fixedDelta_ = kFixedDelta, scale_ = 1;
    static inline long long frame_ = 0;
    static inline int targetFps_ = -1;
    static inline bool inFixed_ = false;
};

} // namespace engine
