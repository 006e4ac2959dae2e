#include "platform/present/Present.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#endif

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/present/EarlyCode.h"
#include "platform/present/FrameStats.h"
#include "platform/present/Presenter.h"
#include "platform/present/StartTrace.h"

namespace present {
namespace {

// Sleeps until `at` on the monotonic clock (the one steady_clock reads on Linux) in one wait, woken
// by the kernel's timer: no spinning to the deadline. Only the kernel's timer slack (50 us by default)
// is lost.
void SleepUntil(std::chrono::steady_clock::time_point at) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(ns / 1000000000);
    deadline.tv_nsec = static_cast<long>(ns % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

// The driver's loading thread; joined before the window opens, or at exit.
struct DriverPrefetch {
    std::thread thread;
    void Wait() {
        if (thread.joinable()) thread.join();
    }
    ~DriverPrefetch() {
        Wait();
        FinishEarlyMeshCode();
    }
};
DriverPrefetch gDriverPrefetch;

} // namespace

void PrefetchGraphicsDriver() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if constexpr (!engine::kThreads) return;
    if (gDriverPrefetch.thread.joinable()) return;
    gDriverPrefetch.thread = std::thread([] {
        const double began = MsSinceStart();
        // Mesa's GLX library, as the GL dispatch library loads it by name; the handles stay open
        // (the window's context loads the same files and then finds them loaded).
        void* glx = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
        MarkStartSpan("GLX library loaded", began);
        if (!glx) return;
        // Without a GPU device Mesa draws with its software driver, which sits in the "dri" folder
        // next to the GLX library unless the environment names another folder.
        if (access("/dev/dri", F_OK) == 0) return;
        std::string dir;
        if (const char* env = std::getenv("LIBGL_DRIVERS_PATH"); env && *env) {
            dir = env;
            dir = dir.substr(0, dir.find(':'));
        } else {
            char origin[PATH_MAX] = {};
            if (dlinfo(glx, RTLD_DI_ORIGIN, origin) != 0) return;
            dir = std::string(origin) + "/dri";
        }
        const double driverBegan = MsSinceStart();
        if (!dlopen((dir + "/swrast_dri.so").c_str(), RTLD_LAZY | RTLD_LOCAL)) return;
        MarkStartSpan("software driver loaded", driverBegan);
        // The software rasteriser compiles the first frame's code on its first draw: it starts now.
        StartEarlyMeshCode();
    });
#endif
}

int RunWindowed(const WindowOptions& options) {
    MarkStart("window loop");
    // The video system starts (the display's connection, input methods) while the driver loads.
    WindowOptions opening = options;
    opening.waitForDriver = [] {
        gDriverPrefetch.Wait();
        MarkStart("driver ready");
    };
    Presenter p;
    if (!p.Open(opening)) {
        // The loading thread and the early code's workers end here, not while the program exits.
        gDriverPrefetch.Wait();
        FinishEarlyMeshCode();
        return -1;
    }
    MarkStart("window open");
    // Without a display SDL draws off screen: right for screenshots and counted runs, but nobody
    // could see or close an endless game.
    if (std::string(SDL_GetCurrentVideoDriver()) == "offscreen" && options.frames < 0 &&
        options.screenshot.empty()) {
        engine::LogWarning("window: no display to show the game on");
        p.Close();
        return -1;
    }
    // The first scene is built before the first frame (its shaders were compiled on opening), so
    // the first frame on screen shows the game rather than an empty window.
    if (options.loadSceneFirst) engine::Engine::Get().LoadQueuedScene();
    MarkStart("first scene built");
    FrameStats stats;
    const bool screenshot = !options.screenshot.empty();
    const int frames = screenshot ? std::max(options.frames, 1) : options.frames;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto first = last;
    Clock::time_point next = last;
    bool sceneShown = false;
    for (int n = 0; !p.quitRequested() && (frames < 0 || n < frames); ++n) {
        const auto start = Clock::now();
        p.Frame(screenshot && n + 1 == frames);
        const auto done = Clock::now();
        if (n == 0) {
            stats.SetFirstFrameMs(MsSinceStart());
            MarkStart("first frame shown");
        }
        if (!sceneShown && p.renderStats().cameras > 0) {
            sceneShown = true;
            stats.SetFirstSceneMs(MsSinceStart());
        }
        stats.Add(p.lastCpuMs(), p.lastThreadMs(),
                  n == 0 ? 0.0 : std::chrono::duration<double, std::milli>(start - last).count(),
                  p.lastDrawCalls(), p.lastUiDrawCalls());
        stats.AddParts(p.renderStats().collectMs, p.renderStats().drawMs, p.lastUiMs());
        stats.AddTriangles(p.renderStats().triangles, p.renderStats().shadowTriangles);
        stats.AddWhole(p.lastFrameMs(), p.lastSwapMs(),
                       std::chrono::duration<double, std::milli>(start - first).count());
        last = start;
        if (options.shouldStop && options.shouldStop()) break;
        if (!options.virtualClock) {
            const int fps = engine::Time::targetFps() > 0 ? engine::Time::targetFps() : 60;
            // Late frames are not made up for with a burst.
            next = std::max(next + std::chrono::microseconds(1000000 / fps), done);
            SleepUntil(next);
        }
    }

    int rc = 0;
    if (screenshot && !p.SaveCaptured(options.screenshot)) rc = 1;
    if (options.stats) std::fputs((stats.Report() + StartReport()).c_str(), stdout);
    p.Close();
    return rc;
}

} // namespace present
