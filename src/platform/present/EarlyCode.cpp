#include "platform/present/EarlyCode.h"

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/present/StartTrace.h"
#include "platform/render/gl/Renderer.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#define PW_EARLY_CODE 1
#else
#define PW_EARLY_CODE 0
#endif

namespace present {

bool ShaderCacheOn() {
    for (const char* name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
        const char* v = std::getenv(name);
        if (v && (std::strcmp(v, "1") == 0 || strcasecmp(v, "true") == 0 || strcasecmp(v, "yes") == 0))
            return false;
    }
    return true;
}

#if PW_EARLY_CODE
namespace {

// Xlib and GLX as the window's context finds them: the libraries SDL loads by name, opened here at run
// time, so that the program links neither.
struct GlxCalls {
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XCreateColormap) createColormap = nullptr;
    decltype(&XFreeColormap) freeColormap = nullptr;
    decltype(&XCreateWindow) createWindow = nullptr;
    decltype(&XDestroyWindow) destroyWindow = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&glXQueryExtensionsString) queryExtensions = nullptr;
    decltype(&glXChooseVisual) chooseVisual = nullptr;
    decltype(&glXGetFBConfigs) getConfigs = nullptr;
    decltype(&glXGetFBConfigAttrib) configAttrib = nullptr;
    decltype(&glXMakeCurrent) makeCurrent = nullptr;
    decltype(&glXDestroyContext) destroyContext = nullptr;
    PFNGLXCREATECONTEXTATTRIBSARBPROC createContext = nullptr;

    bool Load() {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        void* glx = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!x11 || !glx) return false;
        bool ok = true;
        auto get = [&ok](void* lib, auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            ok = ok && fn;
        };
        get(x11, openDisplay, "XOpenDisplay");
        get(x11, closeDisplay, "XCloseDisplay");
        get(x11, createColormap, "XCreateColormap");
        get(x11, freeColormap, "XFreeColormap");
        get(x11, createWindow, "XCreateWindow");
        get(x11, destroyWindow, "XDestroyWindow");
        get(x11, free, "XFree");
        get(glx, queryExtensions, "glXQueryExtensionsString");
        get(glx, chooseVisual, "glXChooseVisual");
        get(glx, getConfigs, "glXGetFBConfigs");
        get(glx, configAttrib, "glXGetFBConfigAttrib");
        get(glx, makeCurrent, "glXMakeCurrent");
        get(glx, destroyContext, "glXDestroyContext");
        decltype(&glXGetProcAddressARB) proc = nullptr;
        get(glx, proc, "glXGetProcAddressARB");
        if (!ok) return false;
        createContext = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
            proc(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
        return createContext != nullptr;
    }
};

// The display connection and the hidden window, opened by the first worker, which then starts the
// other; each worker makes a context of its own. Started on the driver's prefetch thread and finished
// once that thread was joined (never destroyed: the workers end before the program does).
struct EarlyCode {
    GlxCalls x;
    Display* display = nullptr;
    Colormap colormap = 0;
    Window window = 0;
    GLXFBConfig config = nullptr;
    std::thread first;
    std::vector<std::thread> others;
    std::future<bool> opened; // whether the display and window are there (the workers then run)
    bool launched = false;

    void Finish() {
        if (first.joinable()) first.join();
        for (std::thread& t : others)
            if (t.joinable()) t.join();
        others.clear();
        CloseDisplay();
    }
    void CloseDisplay() {
        if (!display) return;
        if (window) x.destroyWindow(display, window);
        if (colormap) x.freeColormap(display, colormap);
        x.closeDisplay(display);
        display = nullptr;
        window = 0;
        colormap = 0;
        config = nullptr;
    }
};
EarlyCode& gEarly = *new EarlyCode;

bool HasExtension(const char* list, const char* name) {
    const size_t n = std::strlen(name);
    for (const char* p = list; p && (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// The display and the window, or false with nothing left open.
bool OpenEarlyDisplay(EarlyCode& e) {
    if (!e.x.Load()) return false;
    // The workers share the connection, which needs Xlib's locks (which libX11 1.8 sets up as it loads).
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    void** locks = x11 ? static_cast<void**>(dlsym(x11, "_Xglobal_lock")) : nullptr;
    if (!locks || !*locks) return false;
    e.display = e.x.openDisplay(nullptr);
    if (!e.display) return false;
    const int screen = DefaultScreen(e.display);
    // A context that could not be made raises an X error, which ends the program unless handled (and
    // the handler is the whole process's): ask only for what the server says it has.
    const char* extensions = e.x.queryExtensions(e.display, screen);
    if (!HasExtension(extensions, "GLX_ARB_create_context") ||
        !HasExtension(extensions, "GLX_ARB_create_context_profile")) {
        e.CloseDisplay();
        return false;
    }
    // The visual SDL picks for the window (double-buffered RGB with a 24-bit depth buffer, no stencil,
    // no multisampling): the rasteriser's code depends on the formats it draws into.
    int visualAttributes[] = {
        GLX_RGBA,       GLX_RED_SIZE, 3,   GLX_GREEN_SIZE, 3, GLX_BLUE_SIZE, 2, GLX_DOUBLEBUFFER,
        GLX_DEPTH_SIZE, 24,           None};
    XVisualInfo* visual = e.x.chooseVisual(e.display, screen, visualAttributes);
    if (!visual) {
        e.CloseDisplay();
        return false;
    }
    GLXFBConfig config = nullptr;
    int configCount = 0;
    if (GLXFBConfig* configs = e.x.getConfigs(e.display, screen, &configCount)) {
        for (int i = 0; i < configCount && !config; ++i) {
            int id = 0;
            if (e.x.configAttrib(e.display, configs[i], GLX_VISUAL_ID, &id) == Success &&
                static_cast<VisualID>(id) == visual->visualid)
                config = configs[i];
        }
        e.x.free(configs);
    }
    if (config) {
        XSetWindowAttributes attributes{};
        e.colormap = e.x.createColormap(e.display, RootWindow(e.display, screen), visual->visual, AllocNone);
        attributes.colormap = e.colormap;
        e.window = e.x.createWindow(e.display, RootWindow(e.display, screen), 0, 0, 64, 64, 0, visual->depth,
                                    InputOutput, visual->visual, CWColormap | CWBorderPixel, &attributes);
    }
    e.x.free(visual);
    if (!e.window) {
        e.CloseDisplay();
        return false;
    }
    e.config = config;
    return true;
}

// A worker: its own context on the hidden window, the draws, and the context gone again.
void WarmEarly(render::MeshBatches batches) {
    const double began = MsSinceStart();
    const int attributes[] = {
        GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 3, GLX_CONTEXT_PROFILE_MASK_ARB,
        GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    GLXContext context = gEarly.x.createContext(gEarly.display, gEarly.config, nullptr, True, attributes);
    if (!context || !gEarly.x.makeCurrent(gEarly.display, gEarly.window, context)) {
        engine::LogWarning("window: no context to make the first frame's code on early");
        if (context) gEarly.x.destroyContext(gEarly.display, context);
        return;
    }
    render::WarmMeshCode(false, batches);
    gEarly.x.makeCurrent(gEarly.display, None, nullptr);
    gEarly.x.destroyContext(gEarly.display, context);
    MarkStartSpan(batches == render::MeshBatches::One ? "early mesh code (one batch)"
                                                      : "early mesh code (several batches)",
                  began);
}

// SDL opens X11 unless told to use another video driver, and needs a display to.
bool SdlWouldUseX11() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return !driver || !*driver || strcasecmp(driver, "x11") == 0;
}

} // namespace

void StartEarlyMeshCode() {
    if constexpr (!engine::kThreads) return;
    if (gEarly.launched || !ShaderCacheOn() || !SdlWouldUseX11()) return;
    std::promise<bool> opened;
    gEarly.opened = opened.get_future();
    gEarly.launched = true;
    gEarly.first = std::thread([opened = std::move(opened)]() mutable {
        const double began = MsSinceStart();
        const bool ok = OpenEarlyDisplay(gEarly);
        opened.set_value(ok);
        if (!ok) {
            engine::Log("window: the first frame's code is made once the window exists");
            return;
        }
        MarkStartSpan("early display opened", began);
        // The first frame's two vertex layouts of the mesh, one worker each (both also compile the
        // fragment code: side by side that costs less time than one after the other).
        gEarly.others.emplace_back([] { WarmEarly(render::MeshBatches::Several); });
        WarmEarly(render::MeshBatches::One);
    });
}

bool EarlyMeshCodeStarted() {
    if (gEarly.launched && gEarly.opened.valid()) gEarly.launched = gEarly.opened.get();
    return gEarly.launched;
}

void FinishEarlyMeshCode() {
    gEarly.Finish();
}

#else

void StartEarlyMeshCode() {}
bool EarlyMeshCodeStarted() {
    return false;
}
void FinishEarlyMeshCode() {}

#endif

} // namespace present
