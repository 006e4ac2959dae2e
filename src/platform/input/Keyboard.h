#pragma once
// Key presses, from SDL (windowed program) or from a script. A press goes at once to the key handlers,
// highest priority first, until one of them takes it (returns true). Handlers run on the main thread.
// Names (for scripts and logs) are case-insensitive: "Escape" (or "Esc"), "F1", "Backquote" (or "`"),
// "Up", "Down", "Left", "Right", "Enter" (or "Return"), "Backspace", "Tab", "Minus" (or "-"), "Space",
// "0" to "9".
#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class Key {
    Escape,
    F1,
    Backquote,
    Up,
    Down,
    Left,
    Right,
    Enter,
    Backspace,
    Tab,
    Minus,
    Space,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
};

// The digit a key types, or -1.
int DigitOf(Key key);
std::optional<Key> KeyFromName(const std::string& name);
std::string KeyName(Key key);

class Keyboard {
public:
    using Handler = std::function<bool(Key)>;
    // Sends a press to the handlers; true when one took it.
    static bool Press(Key key);
    // Handlers of equal priority are asked in the order they were added. Returns a token.
    static int AddHandler(int priority, Handler handler);
    static void RemoveHandler(int token);
    // Presses sent since start, for tests.
    static int pressCount();
};

} // namespace engine
