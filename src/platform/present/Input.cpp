#include "platform/present/Input.h"

#include "platform/engine/Screen.h"
#include "platform/input/Pointer.h"

namespace present {

using engine::PointerDispatcher;
using engine::Vec2;

void InputMapper::SetWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    engine::Screen::SetSize(width, height);
}

void InputMapper::MoveTo(Vec2 p) {
    if (p == pointer_) return;
    pointer_ = p;
    PointerDispatcher::Move(p);
}

WindowEvent InputMapper::SetPaused(bool paused) {
    if (paused == paused_) return WindowEvent::None;
    paused_ = paused;
    return paused ? WindowEvent::Pause : WindowEvent::Resume;
}

WindowEvent InputMapper::Handle(const SDL_Event& e, bool uiCapture) {
    switch (e.type) {
    case SDL_QUIT:
        return WindowEvent::Quit;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            SetWindowSize(e.window.data1, e.window.data2);
            return WindowEvent::Resized;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            unfocused_ = true;
            return SetPaused(true);
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            return SetPaused(true);
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            unfocused_ = false;
            return SetPaused(minimized_);
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            minimized_ = false;
            return SetPaused(unfocused_);
        case SDL_WINDOWEVENT_CLOSE:
            return WindowEvent::Quit;
        default:
            return WindowEvent::None;
        }
    case SDL_APP_WILLENTERBACKGROUND:
        return SetPaused(true);
    case SDL_APP_DIDENTERFOREGROUND:
        return SetPaused(false);
    case SDL_MOUSEBUTTONDOWN:
        // Touches also arrive as mouse events; the finger events below handle them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerPressed_)
            break;
        if (uiCapture) break;
        pointer_ = Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        mousePressed_ = true;
        PointerDispatcher::Press(pointer_);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (mousePressed_)
            MoveTo(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        else
            pointer_ = Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mousePressed_)
            break;
        MoveTo(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        mousePressed_ = false;
        PointerDispatcher::Release();
        break;
    case SDL_FINGERDOWN:
        if (fingerPressed_ || mousePressed_ || uiCapture) break;
        fingerPressed_ = true;
        finger_ = e.tfinger.fingerId;
        pointer_ = Vec2(e.tfinger.x * width_, e.tfinger.y * height_);
        PointerDispatcher::Press(pointer_);
        break;
    case SDL_FINGERMOTION:
        if (!fingerPressed_ || e.tfinger.fingerId != finger_) break;
        MoveTo(Vec2(e.tfinger.x * width_, e.tfinger.y * height_));
        break;
    case SDL_FINGERUP:
        if (!fingerPressed_ || e.tfinger.fingerId != finger_) break;
        MoveTo(Vec2(e.tfinger.x * width_, e.tfinger.y * height_));
        fingerPressed_ = false;
        PointerDispatcher::Release();
        break;
    default:
        break;
    }
    return WindowEvent::None;
}

} // namespace present
