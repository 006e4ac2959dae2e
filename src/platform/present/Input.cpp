/*
 * Turns each SDL event into calls on engine::UserInput and a WindowEvent for the caller.
 * SetWindowSize fits the view into the window, and every mouse or finger position passes through
 * ToView before it is sent on. Handle accepts one press at a time: while the mouse or a finger
 * holds the pointer, a press from the other is dropped, and only the holder's release ends it.
 * Focus and minimising are kept as two flags that SetPaused folds into single pause and resume
 * results.
 */
#include "platform/present/Input.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/Screen.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Pointer.h"
#include "platform/services/UserInput.h"

namespace present {

using engine::Key;
using engine::PointerDispatcher;
using engine::Vec2;

namespace {

// Maps by offset within a run of key codes, so Digit0 to Digit9 must stay consecutive in
// engine::Key. Keys with no counterpart give nullopt, which Handle drops.
std::optional<Key> KeyOf(SDL_Keycode k) {
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - SDLK_0));
    // Keypad 3 is SDLK_KP_1 + 2 and so becomes Digit1 + 2. SDL places keypad 0 after keypad 9,
    // which is why it has a case of its own below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (k - SDLK_KP_1));
    switch (k) {
    case SDLK_KP_0:
        return Key::Digit0;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_F1:
        return Key::F1;
    case SDLK_BACKQUOTE:
        return Key::Backquote;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        return Key::Minus;
    case SDLK_SPACE:
        return Key::Space;
    default:
        return std::nullopt;
    }
}

} // namespace

// A window relatively wider than the reference keeps its full height and gets side borders,
// otherwise it keeps its full width. With the 720 x 1280 reference, 1920 x 1080 gives w = 1080 *
// 0.5625 = 607.5, rounded to 608, and x = (1920 - 608) / 2 = 656. An empty window gives an
// all-zero rectangle.
Viewport FitPortrait(int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    const double ref =
        static_cast<double>(engine::Screen::kReferenceWidth) / engine::Screen::kReferenceHeight;
    int w = windowWidth, h = windowHeight;
    if (static_cast<double>(windowWidth) / windowHeight > ref)
        w = std::max(1, static_cast<int>(std::lround(windowHeight * ref)));
    else
        h = std::max(1, static_cast<int>(std::lround(windowWidth / ref)));
    // With an odd remainder the integer division leaves the spare pixel on the right or at the
    // bottom.
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

void InputMapper::SetWindowSize(int width, int height) {
    // An empty size is ignored, so the last usable view and Screen size stay in force.
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    view_ = FitPortrait(width, height);
    engine::UserInput::ScreenSize(view_.w, view_.h);
}

// Not clamped: with the view at x = 656, a window x of 600 becomes -56. Presses there are refused
// by InView, but a drag may go on over the border.
Vec2 InputMapper::ToView(float windowX, float windowY) const {
    return {windowX - static_cast<float>(view_.x), windowY - static_cast<float>(view_.y)};
}

// The far edges count as inside, since a finger at the normalised position 1.0 lands exactly on
// the width or height.
bool InputMapper::InView(Vec2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(view_.w) && p.y <= static_cast<float>(view_.h);
}

void InputMapper::MoveTo(Vec2 p) {
    if (p == pointer_) return;
    pointer_ = p;
    engine::UserInput::Move(p);
}

// Reports only a change of state, so losing focus and then being minimised yields one Pause
// followed by None.
WindowEvent InputMapper::SetPaused(bool paused) {
    if (paused == paused_) return WindowEvent::None;
    paused_ = paused;
    return paused ? WindowEvent::Pause : WindowEvent::Resume;
}

// Tests neither the view nor a press already held; Handle does that. SDL gives finger positions as
// fractions of the window, hence the scaling by width_ and height_.
std::optional<Vec2> InputMapper::PressPosition(const SDL_Event& e) const {
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID &&
        e.button.button == SDL_BUTTON_LEFT)
        return Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    if (e.type == SDL_FINGERDOWN) return Vec2(e.tfinger.x * width_, e.tfinger.y * height_);
    return std::nullopt;
}

WindowEvent InputMapper::Handle(const SDL_Event& e, bool uiCapture, bool textCapture) {
    switch (e.type) {
    case SDL_KEYDOWN: {
        if (textCapture) break;
        const auto key = KeyOf(e.key.keysym.sym);
        // Held keys repeat for moving and typing, not for opening and closing.
        if (!key || (e.key.repeat && (*key == Key::Escape || *key == Key::F1 || *key == Key::Backquote)))
            break;
        engine::UserInput::KeyPress(*key);
        break;
    }
    case SDL_QUIT:
        return WindowEvent::Quit;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            SetWindowSize(e.window.data1, e.window.data2);
            return WindowEvent::Resized;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The flag outlives this event: if the window is also minimised, restoring it alone
            // keeps the pause, and Resume comes only once focus has returned too.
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
        if (uiCapture || !InView(ToView(static_cast<float>(e.button.x), static_cast<float>(e.button.y))))
            break;
        pointer_ = ToView(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        mousePressed_ = true;
        engine::UserInput::Press(pointer_);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // Without a press the position is only remembered for pointer(), and no move is sent.
        if (mousePressed_)
            MoveTo(ToView(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        else
            pointer_ = ToView(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        // A release counts only if its press was accepted here, so one whose press went to ImGui
        // or the border sends nothing.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mousePressed_)
            break;
        // The final position goes out before the release, so a drag ends where the button came up
        // even if no motion event reported that point.
        MoveTo(ToView(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        mousePressed_ = false;
        engine::UserInput::Release();
        break;
    case SDL_FINGERDOWN:
        if (fingerPressed_ || mousePressed_ || uiCapture ||
            !InView(ToView(e.tfinger.x * width_, e.tfinger.y * height_)))
            break;
        fingerPressed_ = true;
        finger_ = e.tfinger.fingerId;
        pointer_ = ToView(e.tfinger.x * width_, e.tfinger.y * height_);
        engine::UserInput::Press(pointer_);
        break;
    case SDL_FINGERMOTION:
        // finger_ keeps its old id after a release, so fingerPressed_ has to be tested as well.
        // Further fingers are ignored until the first one lifts.
        if (!fingerPressed_ || e.tfinger.fingerId != finger_) break;
        MoveTo(ToView(e.tfinger.x * width_, e.tfinger.y * height_));
        break;
    case SDL_FINGERUP:
        if (!fingerPressed_ || e.tfinger.fingerId != finger_) break;
        MoveTo(ToView(e.tfinger.x * width_, e.tfinger.y * height_));
        fingerPressed_ = false;
        engine::UserInput::Release();
        break;
    default:
        break;
    }
    return WindowEvent::None;
}

} // namespace present
