#pragma once
// The debug options panel for testers: option containers register their options (integer fields with
// a range and a step, and buttons), and the panel lists them by category. The windowed program draws
// it as an ImGui window (present/DebugPanelDrawer); the model here is the same headless, so a script
// can drive it with keys.
//
// Order: categories by name; in a category the integer fields first, then the buttons and notes, each
// in the order their containers listed them. A value set through the panel (typed, stepped or set by code
// through SetValue) is snapped to the field's step from its minimum and clamped to its range before
// the container sees it; a value outside the range is never stored.
//
// Keys while the panel is shown (it takes them before the game does): Up / Down (and Tab) move the
// focus through the listed options, wrapping; Left / Right step the focused field down or up; digits
// and Minus type a value into it (Backspace corrects, Enter stores it, moving the focus stores it too,
// Esc drops the typing); Enter or Space presses the focused button. Other keys, and Esc when nothing
// is being typed, pass on to the game.
//
// Shown, the panel is one of the ClosableWindows (Esc closes it). Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/Keyboard.h"

namespace engine {

struct DebugOption {
    // A note is a line of information (its name, then its text); pressing it does nothing.
    enum class Kind { Integer, Button, Note };
    std::string category;
    std::string name; // the label
    Kind kind = Kind::Button;
    int min = 0, max = 0, step = 1;    // integer fields
    std::function<int()> get;          // integer fields
    std::function<void(int)> set;      // integer fields, with a value already clamped
    std::function<void()> action;      // buttons
    std::function<std::string()> text; // notes
};

class DebugPanel {
public:
    struct Category {
        std::string name;
        std::vector<DebugOption> options;
    };

    // Registers the options of a container; a second registration under the same name replaces it.
    static void Register(const std::string& container, std::vector<DebugOption> options);
    static void Unregister(const std::string& container);
    static bool IsRegistered(const std::string& container);

    static void Show();
    static void Hide();
    static void Toggle();
    static bool IsVisible();

    // What the panel lists, in its order.
    static std::vector<Category> Categories();
    static std::vector<DebugOption> Items();

    // The panel's own operations on an option by name (false, with a warning, when unknown or of the
    // other kind): set a field (snapped and clamped), press a button.
    static bool SetValue(const std::string& option, int value);
    static bool Press(const std::string& option);
    static std::optional<int> Value(const std::string& option);
    // `value` snapped to the field's step from its minimum and clamped to its range.
    static int Fit(const DebugOption& field, long long value);

    // Keyboard state: the focused item (index into Items()) and the text being typed into it.
    static int focus();
    static bool IsEditing();
    static const std::string& editText();
    static void SetFocus(int index);
    // The panel's key handling (see above); true when it took the key.
    static bool HandleKey(Key key);

    // Hidden, nothing registered, no focus (tests).
    static void Reset();
};

} // namespace engine
