#pragma once
// The windows and panels that are open on screen, most recently opened last, so that one key (Esc)
// closes the one on top. Any window joins: a scene panel by carrying a ClosableWindow component (it
// joins while its object is active), an overlay of another layer (the debug options panel, an ImGui
// window) by calling Opened when it shows and Closed when it hides. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class ClosableWindows {
public:
    // Puts a window on top; `close` is what closing it from the keyboard does (usually the same as
    // its own close button). Returns the token for Closed.
    static int Opened(const std::string& name, std::function<void()> close);
    // Takes the window off the list (unknown tokens are ignored).
    static void Closed(int token);
    // Closes the window on top: runs its close action and takes it off the list. False when none is
    // open.
    static bool CloseTop();
    static bool AnyOpen();
    // Names of the open windows, bottom first.
    static std::vector<std::string> OpenNames();
};

} // namespace engine
