#pragma once
// SDL events to the engine: the left mouse button and the first finger drive the pointer dispatcher
// (press, move while pressed, release) in window pixels, so drag deltas are window pixels; window size
// changes set engine::Screen; focus loss and minimising are reported once as a pause, their end once
// as a resume; closing the window as a quit. A press held across a pause ends with the release the
// system reports (SDL keeps the mouse captured and ends cancelled touches).
#include <SDL.h>

#include "platform/engine/Math.h"

namespace present {

enum class WindowEvent { None, Quit, Pause, Resume, Resized };

class InputMapper {
public:
    // The window's size in window pixels (Screen is set to it).
    void SetWindowSize(int width, int height);
    // Handles one event; pointer events reach engine::PointerDispatcher at once. With `uiCapture`
    // (an ImGui window under the pointer) presses are left to ImGui.
    WindowEvent Handle(const SDL_Event& e, bool uiCapture = false);

    bool pressed() const { return mousePressed_ || fingerPressed_; }
    engine::Vec2 pointer() const { return pointer_; }
    bool paused() const { return paused_; }

private:
    WindowEvent SetPaused(bool paused);
    void MoveTo(engine::Vec2 p); // a move of the pressed pointer, sent when it changes
    int width_ = 720, height_ = 1280;
    bool mousePressed_ = false, fingerPressed_ = false;
    SDL_FingerID finger_ = 0;
    engine::Vec2 pointer_{0, 0};
    bool paused_ = false, unfocused_ = false, minimized_ = false;
};

} // namespace present
