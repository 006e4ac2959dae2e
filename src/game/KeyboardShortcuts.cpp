/*
 * Routes Esc to the topmost window or else the pause screen, and the debug keys to the options
 * panel; the result tells whether the key was acted on.
 */
#include "game/KeyboardShortcuts.h"

#include "game/PauseScreen.h"
#include "game/SettingsKeys.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Keyboard.h"
#include "platform/services/DebugPanel.h"
#include "platform/storage/Settings.h"
#include "platform/ui/ClosableWindows.h"

using engine::Key;

void KeyboardShortcuts::Install() {
    // The static local runs its initialiser on the first call only, so repeated calls add no
    // second handler.
    static const int token = engine::Keyboard::AddHandler(0, [](Key k) { return HandleKey(k); });
    (void)token;
}

bool KeyboardShortcuts::HandleKey(Key key) {
    switch (key) {
    case Key::Escape:
        if (engine::ClosableWindows::CloseTop()) return true;
        if (auto* pause = engine::SceneObject::FindFirst<PauseScreen>()) {
            pause->Pause();
            return true;
        }
        return false;
    case Key::F1:
    case Key::Backquote:
        if (engine::Settings::GetString(keys::kDebug, "off") != "on") return false;
        engine::DebugPanel::Toggle();
        return true;
    default:
        return false;
    }
}
