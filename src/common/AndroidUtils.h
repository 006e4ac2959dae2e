#pragma once
// Calls into the phone's activity. On the desktop there is no package manager: no package counts as
// installed, and "send to background" tells the game it is paused (and minimises the window when the
// windowed program has set a handler).
#include <functional>
#include <string>

namespace Quorvex {

class AndroidUtils {
public:
    static bool CheckIfAppInstalled(const std::string& packageName);
    static void SendAppToBackground();
    static inline std::function<bool(const std::string&)> launchIntentQuery; // set by a phone port
    static inline std::function<void()> moveTaskToBack;
};

} // namespace Quorvex
