// The windowed program in a browser: RunWindowed for the page. The browser calls one frame per
// animation frame (emscripten_set_main_loop), so RunWindowed never returns once the game runs; what
// the desktop's loop does after its last frame (the caller's shutdown) happens instead when the page
// is hidden or closed: the settings are committed and the data folder reaches the site's storage.
//
// Sections: the page's state; events between frames; the frame; the probes the browser tests read.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/present/FrameStats.h"
#include "platform/present/Present.h"
#include "platform/present/Presenter.h"
#include "platform/services/Haptics.h"
#include "platform/storage/DataFolderSync.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "platform/web/Browser.h"

namespace present {
namespace {

// ---- the page's state ----

struct Page {
    Presenter presenter;
    WindowOptions options;
    std::function<void()> gameBeforeFrame;
    bool autoplayOver = false; // the caller's shouldStop said so: the game plays on without the bot
    std::string scene;
    double firstMenuMs = -1;              // the first frame drawn through a camera, from the page's start
    std::vector<double> frameAt, frameMs; // the last few seconds: when each frame began, its work
    int pauses = 0;
};

Page* gPage = nullptr;

// Keeps the figures of the last 300 frames (5 s at 60 a second).
void Record(Page& p, double at, double ms) {
    constexpr size_t kKeep = 300;
    p.frameAt.push_back(at);
    p.frameMs.push_back(ms);
    if (p.frameAt.size() > kKeep) {
        p.frameAt.erase(p.frameAt.begin());
        p.frameMs.erase(p.frameMs.begin());
    }
}

// The game's own pages are packed under the assets folder and also served beside the page.
std::string PageAddress(const std::string& url) {
    const std::string file = "file://" + engine::Assets::Root().lexically_normal().string();
    if (url.rfind(file + "/", 0) == 0) return "assets" + url.substr(file.size());
    return url;
}

// ?autoplay in the page's address (page/pre.js).
EM_JS(int, pw_page_autoplay, (), { return Module.pwAutoplay ? 1 : 0; });

EM_JS(void, pw_show_failure, (const char* text), {
    var note = document.getElementById("status");
    if (note) {
        note.textContent = UTF8ToString(text);
        note.style.display = "block";
    }
});

// ---- events between frames ----

// The page stops its animation frames while it is hidden, so a queued hidden event would only be seen
// when it is shown again: pause and resume are handled as they happen (through the desktop's path),
// and the events do not reach the queue.
int OnEvent(void*, SDL_Event* e) {
    if (!gPage) return 1;
    if (e->type == SDL_WINDOWEVENT &&
        (e->window.event == SDL_WINDOWEVENT_HIDDEN || e->window.event == SDL_WINDOWEVENT_SHOWN)) {
        if (gPage->presenter.HandleEvent(*e) == WindowEvent::Pause) {
            ++gPage->pauses;
            engine::DataFolderSync::Flush();
        }
        return 0;
    }
    if (e->type == SDL_APP_TERMINATING) {
        // The page is being closed: what the last frames wrote goes to storage now.
        engine::Settings::Commit();
        engine::DataFolderSync::Flush();
        return 0;
    }
    return 1;
}

// ---- the frame ----

void Frame(void*) {
    Page& p = *gPage;
    const double start = web::PageMs();
    p.presenter.Frame();
    Record(p, start, web::PageMs() - start);
    if (p.firstMenuMs < 0 && p.presenter.renderStats().cameras > 0) {
        p.firstMenuMs = web::PageMs();
        EM_ASM({ Module.pwStarted = true; });
        std::printf("web: first frame of the game at %.0f ms after the page began to load\n", p.firstMenuMs);
    }
    if (!p.autoplayOver && p.options.shouldStop && p.options.shouldStop()) {
        p.autoplayOver = true;
        std::printf("web: autoplay finished; the game plays on\n");
    }
    std::fflush(stdout);
}

} // namespace

// The browser has loaded its graphics before the page runs: nothing to fetch.
void PrefetchGraphicsDriver() {}

int RunWindowed(const WindowOptions& options) {
    if (gPage) return 0;
    auto page = std::make_unique<Page>();
    page->options = options;
    page->gameBeforeFrame = options.beforeFrame;
    Page* p = page.get();
    page->options.beforeFrame = [p] {
        if (!p->autoplayOver && p->gameBeforeFrame) p->gameBeforeFrame();
    };
    page->options.frames = -1;
    // A bot run plays on the virtual clock (1/60 s a frame whatever the browser's pace), as the
    // desktop's headless runs do, so that a seed gives the same game.
    page->options.virtualClock = pw_page_autoplay() != 0;
    if (page->options.virtualClock) engine::Engine::Get().UseClock(std::make_unique<engine::VirtualClock>());
    if (!page->presenter.Open(page->options)) {
        pw_show_failure("这个浏览器不能运行游戏（需要 WebGL 2）。");
        return -1;
    }
    gPage = page.release(); // the page's state lives as long as the page

    engine::Application::urlOpener = [](const std::string& url) { web::OpenInNewTab(PageAddress(url)); };
    engine::Haptics::rumble = [](engine::HapticPulse pulse) {
        web::Vibrate(pulse == engine::HapticPulse::Light ? 10 : pulse == engine::HapticPulse::Soft ? 20 : 35);
    };
    // Every scene load reaches the site's storage with what was committed before it.
    engine::SceneManager::ActiveSceneChanged().Subscribe([](const std::string&, const std::string& next) {
        gPage->scene = next;
        engine::DataFolderSync::Flush();
    });
    SDL_SetEventFilter(&OnEvent, nullptr);

    // The first scene is built before the first frame, so that the first frame shows the game; a bot
    // run leaves it to the end of the first frame, as the desktop's headless runs do (its frames then
    // line up with theirs).
    if (!p->options.virtualClock) engine::Engine::Get().LoadQueuedScene();
    // One frame per animation frame; the call does not return (this function's caller stays on the
    // stack for the page's life, as its locals must).
    emscripten_set_main_loop_arg(&Frame, nullptr, 0, true);
    return 0;
}

} // namespace present

// ---- the probes the browser tests read (tests/web) ----
// Read-only: the page's figures, and an object of the loaded scenes by name.

namespace {
std::string gProbe;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* pw_state() {
    using present::gPage;
    nlohmann::json j;
    if (gPage) {
        const auto& at = gPage->frameAt;
        double fps = 0;
        if (at.size() > 1 && at.back() > at.front())
            fps = (at.size() - 1) * 1000.0 / (at.back() - at.front());
        const present::Viewport v = gPage->presenter.input().viewport();
        j = {{"frame", engine::Time::frame()},
             {"scene", gPage->scene},
             {"timeScale", engine::Time::scale()},
             {"paused", gPage->presenter.input().paused()},
             {"pauses", gPage->pauses},
             {"firstFrameMs", gPage->firstMenuMs},
             {"fps", fps},
             {"frameMsP50", present::FrameStats::Percentile(gPage->frameMs, 50)},
             {"frameMsP95", present::FrameStats::Percentile(gPage->frameMs, 95)},
             // The last frame's parts: walking the scene, the scene's GL calls, the UI.
             {"collectMs", gPage->presenter.renderStats().collectMs},
             {"drawMs", gPage->presenter.renderStats().drawMs},
             {"uiMs", gPage->presenter.lastUiMs()},
             {"drawCalls", gPage->presenter.lastDrawCalls()},
             {"view", {v.x, v.y, v.w, v.h}},
             {"audioOpen", gPage->presenter.audio().isOpen()},
             {"framesMixed", gPage->presenter.audio().framesMixed()},
             {"flushes", engine::DataFolderSync::flushes()},
             {"autoplayOver", gPage->autoplayOver}};
    }
    gProbe = j.dump();
    return gProbe.c_str();
}

// An active object by name: its world position, its first text (its own or a child's), and its
// rectangle on the page in CSS pixels when it is a UI element.
EMSCRIPTEN_KEEPALIVE const char* pw_probe(const char* name) {
    nlohmann::json j = {{"found", false}};
    engine::SceneObject* o = name ? engine::SceneObject::FindByName(name) : nullptr;
    if (o) {
        const auto pos = o->transform.position();
        j = {{"found", true}, {"x", pos.x}, {"y", pos.y}, {"z", pos.z}};
        if (auto* t = o->GetComponentInChildren<engine::Text>()) j["text"] = t->text;
        if (auto* r = o->GetComponent<engine::UIRect>(); r && present::gPage) {
            const engine::Rect s = r->ScreenRect();
            const present::Viewport v = present::gPage->presenter.input().viewport();
            j["rect"] = {s.x + v.x, s.y + v.y, s.w, s.h};
        }
    }
    gProbe = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return gProbe.c_str();
}

} // extern "C"
