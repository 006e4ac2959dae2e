#pragma once
// SDL events to the engine: the left mouse button and the first finger drive the pointer dispatcher
// (press, move while pressed, release) in pixels of the game's view, so drag deltas are pixels; key
// presses go to engine::Keyboard (not while an ImGui text field takes typing).
//
// The game's view is the largest 9:16 portrait rectangle centred in the window (FitPortrait); the
// rest of the window is a black border. engine::Screen holds the view's size; pointer positions are
// measured from its top-left corner, and a press that starts on the border is ignored. Window size
// changes set both; focus loss and minimising are reported once as a pause, their end once
// as a resume; closing the window as a quit. A press held across a pause ends with the release the
// system reports (SDL keeps the mouse captured and ends cancelled touches).
#include <SDL.h>

#include <optional>

#include "platform/engine/Math.h"

namespace present {

enum class WindowEvent { None, Quit, Pause, Resume, Resized };

// A rectangle of the window in window pixels, origin top-left.
struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Viewport&) const = default;
};

// The largest rectangle of the reference layout's aspect (720 x 1280) centred in a window of that size.
Viewport FitPortrait(int windowWidth, int windowHeight);

class InputMapper {
public:
    // The window's size in window pixels (Screen is set to it).
    void SetWindowSize(int width, int height);
    // Handles one event; pointer events reach engine::PointerDispatcher and keys engine::Keyboard at
    // once. With `uiCapture` (an ImGui window where a press lands) presses are left to ImGui; with
    // `textCapture` (an ImGui text field being typed into) so are keys.
    WindowEvent Handle(const SDL_Event& e, bool uiCapture = false, bool textCapture = false);
    // Where a press event (the left mouse button or a finger going down) lands, in window pixels;
    // nullopt for every other event. The caller decides from it whether the press is the UI's.
    std::optional<engine::Vec2> PressPosition(const SDL_Event& e) const;
    // The game's view in the window.
    Viewport viewport() const { return view_; }

    bool pressed() const { return mousePressed_ || fingerPressed_; }
    engine::Vec2 pointer() const { return pointer_; }
    bool paused() const { return paused_; }

private:
    WindowEvent SetPaused(bool paused);
    void MoveTo(engine::Vec2 p); // a move of the pressed pointer, sent when it changes
    engine::Vec2 ToView(float windowX, float windowY) const;
    bool InView(engine::Vec2 p) const;
    int width_ = 720, height_ = 1280;
    Viewport view_{0, 0, 720, 1280};
    bool mousePressed_ = false, fingerPressed_ = false;
    SDL_FingerID finger_ = 0;
    engine::Vec2 pointer_{0, 0};
    bool paused_ = false, unfocused_ = false, minimized_ = false;
};

} // namespace present
