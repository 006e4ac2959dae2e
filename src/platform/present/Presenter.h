#pragma once
// The window around the engine: an SDL window with an OpenGL 3.3 core context, the renderer, the UI
// drawing, the audio output and the input mapping, plugged into the engine's frame (input is polled
// in the frame's input step, the scene and the UI are drawn in its render step). RunWindowed runs it;
// tests open it directly.
#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/present/AudioOutput.h"
#include "platform/present/Input.h"
#include "platform/present/Present.h"
#include "platform/present/Synth.h"
#include "platform/present/UiDrawer.h"
#include "platform/present/WorldLabels.h"
#include "platform/render/gl/Renderer.h"

struct SDL_Window;

namespace present {

class Presenter {
public:
    Presenter() = default;
    ~Presenter() { Close(); }
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Opens the window (title: the product name); the sound effects are synthesised meanwhile and the
    // audio device opens when they are ready (silent without one). False, logged and with nothing left open,
    // when no window or GL 3.3 context can be made.
    bool Open(const WindowOptions& options);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    // One frame: the options' beforeFrame, the engine's frame (input, game, drawing), then the swap.
    // With `capture` the finished image is kept (see captured()) before the swap.
    void Frame(bool capture = false);

    // One window event as the frame's input step handles it (pause and resume reach the engine at
    // once); the browser's runner calls it when the page is hidden or shown, between frames.
    WindowEvent HandleEvent(const SDL_Event& e);

    bool quitRequested() const { return quit_; }
    // The captured image: RGBA rows, top row first.
    const std::vector<unsigned char>& captured() const { return pixels_; }
    int capturedWidth() const { return pixelsW_; }
    int capturedHeight() const { return pixelsH_; }
    // Writes the captured image as a PNG (no alpha); false (logged) on failure.
    bool SaveCaptured(const std::string& path) const;

    // Wall-clock time of the last frame's CPU part (up to the swap), and the main thread's own CPU
    // time within it.
    double lastCpuMs() const { return cpuMs_; }
    double lastThreadMs() const { return threadMs_; }
    // The whole last frame (the engine frame, the capture and the buffer swap) and its swap alone.
    double lastFrameMs() const { return frameMs_; }
    double lastSwapMs() const { return swapMs_; }
    double lastUiMs() const { return uiMs_; }
    int lastDrawCalls() const { return renderer_.stats().drawCalls + labelDrawCalls_; }
    int lastUiDrawCalls() const { return uiDrawCalls_; }
    const render::RenderStats& renderStats() const { return renderer_.stats(); }
    AudioOutput& audio() { return audio_; }
    // Waits for the sound effects and opens the audio device if that has not happened yet.
    void FinishAudioStart();
    UiDrawer& ui() { return ui_; }
    InputMapper& input() { return input_; }
    SDL_Window* window() const { return window_; }

private:
    void PollEvents();
    void Draw();
    void SynthesizeNextClip();

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool imgui_ = false;
    // For the start's timeline (--stats): whether the first frame was drawn, and swapped.
    bool drawn_ = false, swapped_ = false;
    bool quit_ = false;
    render::Renderer renderer_;
    UiDrawer ui_;
    WorldLabelPass labels_;
    int labelDrawCalls_ = 0;
    AudioOutput audio_;
    InputMapper input_;
    std::future<std::vector<ClipJob>> synthesis_;
    // The first frame's code made ready on workers, one context each, joined before the first draw.
    struct CodeWarmer {
        std::thread thread;
        void* context = nullptr;
    };
    std::vector<CodeWarmer> firstFrameWarmers_;
    void StartFirstFrameWarmer(const char* what, std::function<void()> draw);
    // Joins them; then (`thenShadows`) starts the shadow code's worker, which waited for them.
    void FinishFirstFrameWarm(bool thenShadows);
    // The shadow code made ready on a worker with a context of its own (WarmShadowCode); the renderer
    // holds its shadows until it is done, for a few frames at most.
    std::thread warmer_;
    void* warmContext_ = nullptr;
    std::atomic<bool> warmed_{false};
    int heldFrames_ = 0;
    bool nearestShadows_ = true;
    void StartShadowWarmer();
    void StopWarmer();
    std::vector<ClipJob> clipJobs_; // without threads: the clips still to make, one a frame
    std::vector<unsigned char> pixels_;
    int pixelsW_ = 0, pixelsH_ = 0;
    double cpuMs_ = 0, threadMs_ = 0, uiMs_ = 0, frameMs_ = 0, swapMs_ = 0;
    int uiDrawCalls_ = 0;
};

} // namespace present
