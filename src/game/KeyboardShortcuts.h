#pragma once
// The keys a desktop player has, on top of what the screens offer:
// - Esc closes the window or panel on top (settings, debug options, consent settings, the pause
//   panel: anything that joined engine::ClosableWindows); with none open it pauses the game behind the
//   pause panel of the game scene (Esc again, or a tap, resumes).
// - F1 or the backquote key shows or hides the debug options panel, in debug mode only ("debug" is
//   "on", see MainController::clickOnDebug); otherwise they do nothing.
// The keys come from engine::Keyboard (window or script); the debug options panel sees them first.
#include "platform/input/Keyboard.h"

class KeyboardShortcuts {
public:
    // Installs the handler once per process (later calls do nothing).
    static void Install();
    static bool HandleKey(engine::Key key);
};
