#pragma once
// The windowed program: an SDL window with the OpenGL renderer, UI drawing, audio and pointer input.
#include <functional>
#include <string>

#include "platform/render/gl/Renderer.h"

namespace present {

struct WindowOptions {
    int width = 720, height = 1280;
    std::string screenshot;    // write a PNG of the window after `frames` frames, then stop
    int frames = -1;           // -1: until the window is closed
    bool stats = false;        // print frame-time percentiles and draw calls at exit
    bool virtualClock = false; // fixed 1/60 s frames (screenshots are reproducible)
    // Called at the start of every frame, before the engine's frame (scripted input, autoplay).
    std::function<void()> beforeFrame;
    // Returns true when the program should stop (autoplay finished).
    std::function<bool()> shouldStop;
    // The 3D view's share of the window's pixels along each side (render::Renderer::SetRenderScale);
    // the UI stays at full resolution.
    float renderScale = render::kDefaultRenderScale;
    // Multisampling of the window (1: none).
    int samples = 1;
    // Called inside the UI pass of every frame, for ImGui windows of other layers (debug panel).
    std::function<void()> overlay;
    // Called once the video system is up, before the window (and with it the GL driver) is made:
    // waits for the driver being loaded alongside.
    std::function<void()> waitForDriver;
    // Builds the first scene before the first frame (a replay of a headless session does not).
    bool loadSceneFirst = true;
};

// Runs the engine's frames in a window until closed (or for `frames` frames), capped at the engine's
// target frame rate (60 when none is set) unless the clock is virtual. Closing the window ends the
// loop; the caller's shutdown then tells the components that the app quits and commits the settings.
// With PEOPLEWHEEL_TEST_SCENE=1 in the environment the presentation test scene is shown instead of
// the game. Returns the exit code, or -1 when no window could be opened (the caller may then run
// headless).
int RunWindowed(const WindowOptions& options);

// Starts loading the system's OpenGL driver on a worker thread, so that reading it from disk (with
// the software rasteriser, its compiler library: over 100 MB) runs alongside the rest of the start-up
// instead of inside the window's creation. A hint only: when nothing is found, nothing happens, and
// RunWindowed waits for it before it opens the window. Call it once, early.
void PrefetchGraphicsDriver();

} // namespace present
