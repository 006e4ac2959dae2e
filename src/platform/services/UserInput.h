#pragma once
// What the player does from outside the game: every pointer, key, window and overlay action that the
// window or a script delivers goes through here, so that a recording sees it (SetObserver) and a replay
// can perform it again (Perform). The autoplay bot and the game's own code act directly and are not
// input in this sense: a replay runs them again.
//
// Muted (a replay in a window), what the window delivers is dropped; a replay performs the recorded
// actions instead. Main thread.
#include <functional>
#include <string>

#include "platform/engine/Math.h"
#include "platform/input/Keyboard.h"
#include "platform/input/ScriptedInput.h"

namespace engine {

struct UserAction {
    enum class Kind {
        Press,         // position: window pixels of the game's view
        Move,          // position
        Release,       //
        Click,         // name: the object whose button or toggle is clicked (scripts)
        KeyPress,      // key
        ScreenSize,    // size: the game's view in window pixels
        Pause,         // on: paused (true) or resumed (false)
        AdClick,       // a press on the full-screen ad
        AdClose,       // its close button
        BannerClick,   // a press on the banner
        DebuggerClose, // the mediation debugger's close button
        DebugSetValue, // name, number: a debug option's field set in the panel
        DebugFocus,    // number: the panel's focused item
        DebugPress,    // name: a debug option's button
        DebugHide,     // the panel's close button
    };
    Kind kind = Kind::Press;
    Vec2 position{0, 0};
    std::string name;
    Key key = Key::Escape;
    int number = 0;
    int width = 0, height = 0;
    bool on = false;
};

class UserInput {
public:
    // Delivered from outside (the window, a script): observed, then performed, unless muted.
    static void Deliver(const UserAction& action);
    // Performs an action without observing it (a replay).
    static void Perform(const UserAction& action);
    // The script's action as a user action.
    static UserAction FromScript(const ScriptAction& action);

    static void Press(Vec2 windowPos);
    static void Move(Vec2 windowPos);
    static void Release();
    static void KeyPress(Key key);
    static void ScreenSize(int width, int height);
    static void Pause(bool paused);
    static void AdClick();
    static void AdClose();
    static void BannerClick();
    static void DebuggerClose();
    static void DebugSetValue(const std::string& option, int value);
    static void DebugFocus(int index);
    static void DebugPress(const std::string& option);
    static void DebugHide();

    // Sees every delivered action before it is performed (nullptr: none).
    static void SetObserver(std::function<void(const UserAction&)> observer);
    static void SetMuted(bool muted);
    static bool IsMuted();
};

} // namespace engine
