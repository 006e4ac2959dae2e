#include "platform/present/Presenter.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"
#include "platform/input/Pointer.h"
#include "platform/present/AdOverlay.h"
#include "platform/present/DebugPanelDrawer.h"
#include "platform/present/EarlyCode.h"
#include "platform/present/StartTrace.h"
#include "platform/present/Synth.h"
#include "platform/present/WindowIcon.h"
#include "platform/render/gl/Gl.h"
#include "platform/services/AdMediation.h"
#include "platform/services/UserInput.h"

namespace present {
namespace {

// How many frames shadows wait at most for their code to be made ready on the worker.
constexpr int kShadowHoldFrames = 30;

// CPU time of the calling thread: the frame's own work, without the time other programs took.
double ThreadCpuMs() {
    // Only differences between two readings on the same thread mean anything; Frame takes one
    // before and one after its work.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

// Whether a window ImGui drew in the last frame (the banner, a full-screen ad, the mediation debugger,
// the debug options panel) lies under `p`, front to back as ImGui itself finds the hovered window.
bool ImGuiWindowAt(ImVec2 p) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int i = g.Windows.Size - 1; i >= 0; --i) {
        const ImGuiWindow* w = g.Windows[i];
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
        ImRect box = w->OuterRectClipped;
        box.Expand(g.Style.TouchExtraPadding);
        if (box.Contains(p)) return true;
    }
    return false;
}

} // namespace

bool Presenter::Open(const WindowOptions& options) {
    if (window_) return true;
    options_ = options;
    quit_ = false;
    drawn_ = swapped_ = false;
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // With Mesa's software renderer (no GPU, as under Xvfb) a few raster threads keep 60 frames a
    // second while leaving the game's main thread a core of its own; more make the frame slower, and
    // with three the frame rate slips under 60 on a busy machine.
    setenv("LP_NUM_THREADS", "4", 0);
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    MarkStart("window opening");
    // The UI's font atlas is built on a worker while the video system and the window start.
    if constexpr (engine::kThreads) ui_.StartAtlas();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::LogWarning(std::string("window: no display (") + SDL_GetError() + ")");
        return false;
    }
    MarkStart("video ready");
    // The window's creation loads the GL driver; until here the start needs none of it.
    if (options.waitForDriver) options.waitForDriver();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, PW_GL_ES ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        PW_GL_ES ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, options.samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, options.samples > 1 ? options.samples : 0);
    const int w = std::max(64, options.width), h = std::max(64, options.height);
    // In the browser the page sizes the canvas and the drawing buffer follows the device pixel ratio.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (PW_GL_ES ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
    window_ = SDL_CreateWindow(engine::Application::productName().c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_ && options.samples > 1) {
        // Without multisampling, as a fallback.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window_ = SDL_CreateWindow(engine::Application::productName().c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, w, h, flags);
    }
    if (!window_) {
        engine::LogWarning(std::string("window: cannot open a window (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SetWindowIcon(window_);
    MarkStart("window made");
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        engine::LogWarning(std::string("window: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // The browser paces frames itself (one a display refresh).
    if (!PW_GL_ES) SDL_GL_SetSwapInterval(0);
    // A software rasteriser compiles each program for the states it is drawn with on its first draw,
    // most of the first frame with a cold shader cache. Workers with contexts of their own draw the
    // first frame's programs once each, side by side, while the start goes on; the first frame waits
    // for them and finds their code in the shader cache.
    const bool warmFirstFrame = engine::kThreads && !PW_GL_ES && ShaderCacheOn();
    if (warmFirstFrame && !EarlyMeshCodeStarted()) {
        StartFirstFrameWarmer("mesh code (one batch)",
                              [] { render::WarmMeshCode(false, render::MeshBatches::One); });
        StartFirstFrameWarmer("mesh code (several batches)",
                              [] { render::WarmMeshCode(false, render::MeshBatches::Several); });
    }

    MarkStart("GL context made");
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(ui_.AtlasBuiltAhead());
    imgui_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    ImGui_ImplOpenGL3_Init(render::kImGuiGlslVersion);
    MarkStart("ImGui ready");
    ui_.Init();
    MarkStart("UI font atlas built");
    if (warmFirstFrame) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        // ImGui's device objects (its program, the atlas's texture) are made there too, in a context
        // that shares them with this one; until the worker is joined the main thread leaves ImGui be.
        StartFirstFrameWarmer("UI code", [dw, dh] {
            ImGui_ImplOpenGL3_CreateDeviceObjects();
            UiDrawer::WarmDrawCode(dw, dh);
        });
        MarkStart("first frame's code started");
    }

    if (!renderer_.Init() || !labels_.Init()) {
        Close();
        return false;
    }
    renderer_.SetRenderScale(options.renderScale);
    MarkStart("renderer ready");
    // A software rasteriser compiles the shadow pass and the shadowed surfaces on their first draw, a
    // stall of a fifth of a second on the second frame. A second context, sharing this one's objects,
    // draws them once on a worker while the game starts, which leaves their code in the rasteriser's
    // shader cache; the first frames go without shadows until it is done.
    if constexpr (engine::kThreads && !PW_GL_ES) {
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        warmContext_ = SDL_GL_CreateContext(window_);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        if (warmContext_) {
            warmed_ = false;
            heldFrames_ = 0;
            renderer_.HoldShadows(true);
            nearestShadows_ = options.renderScale >= 1.0f;
            // After the first frame's code, which the start waits for, when there is any.
            if (firstFrameWarmers_.empty()) StartShadowWarmer();
        }
    }
    MarkStart("shadow worker's context made");
    // The sounds are made on a worker thread and the device opens once they are ready (a few frames
    // in), so the first frame is not kept waiting. Without threads they are made one a frame instead.
    if constexpr (engine::kThreads) {
        synthesis_ = std::async(std::launch::async, [jobs = ClipsToSynthesize()]() mutable {
            const double began = MsSinceStart();
            Synthesize(jobs);
            MarkStartSpan("sound effects made", began);
            return jobs;
        });
    } else {
        clipJobs_ = ClipsToSynthesize();
    }

    int ww = w, wh = h;
    SDL_GetWindowSize(window_, &ww, &wh);
    input_ = InputMapper{};
    input_.SetWindowSize(ww, wh);

    auto& eng = engine::Engine::Get();
    eng.pollInput = [this] { PollEvents(); };
    eng.render = [this] { Draw(); };
    // Full-screen ads wait for the player's press on their close button.
    engine::AdMediation::SetAutoClose(false);
    return true;
}

void Presenter::StartFirstFrameWarmer(const char* what, std::function<void()> draw) {
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    void* context = SDL_GL_CreateContext(window_);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    if (!context) return;
    CodeWarmer& w = firstFrameWarmers_.emplace_back();
    w.context = context;
    w.thread = std::thread([this, what, context, draw = std::move(draw)] {
        const double began = MsSinceStart();
        if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context)) == 0) {
            draw();
            MarkStartSpan(what, began);
            SDL_GL_MakeCurrent(window_, nullptr);
        }
    });
}

void Presenter::FinishFirstFrameWarm(bool thenShadows) {
    FinishEarlyMeshCode();
    if (firstFrameWarmers_.empty()) return;
    for (CodeWarmer& w : firstFrameWarmers_) {
        if (w.thread.joinable()) w.thread.join();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(w.context));
    }
    firstFrameWarmers_.clear();
    if (context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    if (thenShadows) StartShadowWarmer();
}

void Presenter::StartShadowWarmer() {
    if (!warmContext_ || warmer_.joinable() || warmed_) return;
    warmer_ = std::thread([this, nearest = nearestShadows_] {
        const double began = MsSinceStart();
        if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(warmContext_)) == 0) {
            // The see-through batches without shadows come with them (the first frame has none).
            render::WarmMeshCode(true);
            render::WarmShadowCode(nearest);
            MarkStartSpan("shadow code", began);
            SDL_GL_MakeCurrent(window_, nullptr);
        }
        warmed_ = true;
    });
}

void Presenter::StopWarmer() {
    // Should the first draw not have come (the workers are joined there), the shadow code's worker
    // starts now and is waited for.
    FinishFirstFrameWarm(true);
    if (warmer_.joinable()) warmer_.join();
    if (warmContext_) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(warmContext_));
        warmContext_ = nullptr;
        if (context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    }
    renderer_.HoldShadows(false);
}

void Presenter::Close() {
    FinishFirstFrameWarm(false);
    StopWarmer();
    auto& eng = engine::Engine::Get();
    if (window_) {
        eng.pollInput = nullptr;
        eng.render = nullptr;
        engine::AdMediation::SetAutoClose(true);
    }
    if (synthesis_.valid()) synthesis_.wait();
    synthesis_ = {};
    audio_.Close();
    if (context_) {
        renderer_.Shutdown();
        labels_.Shutdown();
    }
    if (imgui_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        imgui_ = false;
    }
    if (context_) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

void Presenter::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        HandleEvent(e);
    }
}

WindowEvent Presenter::HandleEvent(const SDL_Event& e) {
    // A press belongs to what is on screen where it lands. ImGui's WantCaptureMouse tells where the
    // pointer was at the last frame, which a tap that moves and presses within one frame has left
    // (the press would be lost, or the banner's press would reach the game too).
    const auto press = input_.PressPosition(e);
    const bool capture = press && ImGuiWindowAt(ImVec2(press->x, press->y));
    const WindowEvent what = input_.Handle(e, capture, ImGui::GetIO().WantTextInput);
    switch (what) {
    case WindowEvent::Quit:
        quit_ = true;
        break;
    case WindowEvent::Pause:
        engine::UserInput::Pause(true);
        break;
    case WindowEvent::Resume:
        engine::UserInput::Pause(false);
        break;
    default:
        break;
    }
    return what;
}

void Presenter::Draw() {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    SDL_GetWindowSize(window_, &ww, &wh);
    // The game's view, letterboxed in the window; in drawable pixels for GL (y from the bottom).
    const Viewport view = input_.viewport();
    const double sx = ww > 0 ? static_cast<double>(dw) / ww : 1.0,
                 sy = wh > 0 ? static_cast<double>(dh) / wh : 1.0;
    const int vx = static_cast<int>(view.x * sx), vw = static_cast<int>(view.w * sx);
    const int vh = static_cast<int>(view.h * sy), vy = dh - static_cast<int>(view.y * sy) - vh;
    // The renderer clears the game's view itself; the black borders around it are cleared only when
    // there are any (a software rasteriser pays a full clear of the window in memory bandwidth).
    glViewport(0, 0, dw, dh);
    if (vx > 0 || vy > 0 || vx + vw < dw || vy + vh < dh) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const bool first = !drawn_;
    drawn_ = true;
    if (first) {
        FinishFirstFrameWarm(true);
        MarkStart("first draw");
    }
    renderer_.Render(vw, vh, vx, vy);
    if (first) MarkStart("first scene pass submitted");
    const auto uiStart = std::chrono::steady_clock::now();

    ui_.Prepare(renderer_.labels());
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // The labels go into the scene (depth-tested) before the UI is drawn over everything.
    ImFont* font = ui_.font() ? ui_.font() : ImGui::GetFont();
    glViewport(vx, vy, vw, vh);
    labelDrawCalls_ = labels_.Draw(
        renderer_.labels(), *font,
        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(ImGui::GetIO().Fonts->TexID)), vw, vh,
        WorldLabelPass::SceneDepth{renderer_.sceneDepthTexture(), renderer_.sceneDepthScale(), vx, vy});
    const engine::Vec2 at = input_.pointer();
    ui_.Draw(input_.pressed() ? &at : nullptr,
             engine::Vec2(static_cast<float>(view.x), static_cast<float>(view.y)));
    DrawAdOverlay(ui_.font(), view);
    DrawDebugPanel(view);
    if (options_.overlay) options_.overlay();
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    uiDrawCalls_ = 0;
    for (int i = 0; i < data->CmdListsCount; ++i)
        uiDrawCalls_ += data->CmdLists[i]->CmdBuffer.Size;
    if (first) MarkStart("first labels and UI laid out");
    ImGui_ImplOpenGL3_RenderDrawData(data);
    if (first) MarkStart("first UI submitted");
    uiMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - uiStart).count();
}

void Presenter::Frame(bool capture) {
    if (!window_) return;
    if (synthesis_.valid() && synthesis_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        FinishAudioStart();
    if (!clipJobs_.empty() && engine::Time::frame() > 0) SynthesizeNextClip();
    // Shadows wait for the worker, but not for long (it has nothing to wait for but the CPU). On the
    // virtual clock (screenshots, tests) the second frame waits for it instead, so that every run
    // draws the same frames.
    if (warmContext_) {
        ++heldFrames_;
        if (warmed_ || heldFrames_ > kShadowHoldFrames || (options_.virtualClock && heldFrames_ >= 2))
            StopWarmer();
    }
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuMs();
    if (options_.beforeFrame) options_.beforeFrame();
    engine::Engine::Get().Frame();
    engine::Application::ReapOpeners();
    cpuMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    threadMs_ = ThreadCpuMs() - c0;
    if (capture) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        std::vector<unsigned char> raw(static_cast<size_t>(dw) * dh * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        pixels_.resize(raw.size());
        const size_t row = static_cast<size_t>(dw) * 4;
        for (int y = 0; y < dh; ++y)
            std::copy_n(&raw[(dh - 1 - y) * row], row, &pixels_[y * row]);
        pixelsW_ = dw;
        pixelsH_ = dh;
    }
    const auto s0 = std::chrono::steady_clock::now();
    if (!swapped_) MarkStart("first swap");
    SDL_GL_SwapWindow(window_);
    swapped_ = true;
    const auto s1 = std::chrono::steady_clock::now();
    swapMs_ = std::chrono::duration<double, std::milli>(s1 - s0).count();
    frameMs_ = std::chrono::duration<double, std::milli>(s1 - t0).count();
}

void Presenter::FinishAudioStart() {
    while (!clipJobs_.empty())
        SynthesizeNextClip();
    if (!synthesis_.valid()) return;
    auto jobs = synthesis_.get();
    Deliver(jobs);
    audio_.Open();
}

void Presenter::SynthesizeNextClip() {
    std::vector<ClipJob> next;
    next.push_back(std::move(clipJobs_.back()));
    clipJobs_.pop_back();
    Synthesize(next);
    Deliver(next);
    if (clipJobs_.empty()) audio_.Open();
}

bool Presenter::SaveCaptured(const std::string& path) const {
    if (pixels_.empty()) {
        engine::LogError("screenshot: no image was captured");
        return false;
    }
    // Drops the alpha byte: pixel 2 moves from bytes 8 to 10 of the capture to bytes 6 to 8 here.
    // Rows are packed, so the PNG stride is the width times 3.
    std::vector<unsigned char> rgb(static_cast<size_t>(pixelsW_) * pixelsH_ * 3);
    for (size_t i = 0, n = static_cast<size_t>(pixelsW_) * pixelsH_; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = pixels_[i * 4 + c];
    if (!stbi_write_png(path.c_str(), pixelsW_, pixelsH_, 3, rgb.data(), pixelsW_ * 3)) {
        engine::LogError("screenshot: cannot write " + path);
        return false;
    }
    return true;
}

} // namespace present
