/*
 * Turns each outside action into a UserAction record and sends it through one gate. The named
 * entry points fill in a record and pass it to Deliver, which drops it when muted, or else shows
 * it to the observer and hands it to Perform. Perform routes the record to the pointer, keyboard,
 * screen, engine, ad or debug panel code. FromScript only converts, leaving delivery to its
 * caller. The observer and the muted flag are plain shared state without locking.
 */
#include "platform/services/UserInput.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/input/Pointer.h"
#include "platform/services/AdMediation.h"
#include "platform/services/DebugPanel.h"

namespace engine {
namespace {
std::function<void(const UserAction&)> gObserver;
bool gMuted = false;

// Fields that the kind doesn't use keep their defaults, so `kind` must be looked at first: an
// AdClose record also carries Key::Escape and position (0, 0), which mean nothing there.
UserAction Of(UserAction::Kind kind) {
    UserAction a;
    a.kind = kind;
    return a;
}
} // namespace

void UserInput::Deliver(const UserAction& action) {
    // Tested before the observer, so a muted action is neither seen nor performed. Perform has no
    // such test, which lets a replay act while the window's input is muted.
    if (gMuted) return;
    // Observed before it is performed, so if performing it delivers a further action, the observer
    // sees cause and effect in that order.
    if (gObserver) gObserver(action);
    Perform(action);
}

void UserInput::Perform(const UserAction& a) {
    using K = UserAction::Kind;
    // There is no default case: a kind added to the enum needs its case here, or it would be
    // observed and then do nothing.
    switch (a.kind) {
    case K::Press:
        PointerDispatcher::Press(a.position);
        break;
    case K::Move:
        PointerDispatcher::Move(a.position);
        break;
    case K::Release:
        PointerDispatcher::Release();
        break;
    case K::Click:
        PointerDispatcher::ClickObject(a.name);
        break;
    case K::KeyPress:
        Keyboard::Press(a.key);
        break;
    case K::ScreenSize:
        Screen::SetSize(a.width, a.height);
        break;
    case K::Pause:
        Engine::Get().AppPause(a.on);
        break;
    case K::AdClick:
        AdMediation::ClickAd();
        break;
    case K::AdClose:
        AdMediation::CloseAd();
        break;
    case K::BannerClick:
        AdMediation::ClickBanner();
        break;
    case K::DebuggerClose:
        AdMediation::HideMediationDebugger();
        break;
    case K::DebugSetValue:
        DebugPanel::SetValue(a.name, a.number);
        break;
    case K::DebugFocus:
        DebugPanel::SetFocus(a.number);
        break;
    case K::DebugPress:
        DebugPanel::Press(a.name);
        break;
    case K::DebugHide:
        DebugPanel::Hide();
        break;
    }
}

// A script kind without a case would come out as the default record, a Press at (0, 0), so a new
// one must be added here too.
UserAction UserInput::FromScript(const ScriptAction& s) {
    UserAction a;
    switch (s.kind) {
    case ScriptAction::Press:
        a.kind = UserAction::Kind::Press;
        // Scripts give positions in reference coordinates while UserAction holds window pixels, so
        // Press and Move are converted here. Actions from the window and from a script then look
        // alike to the observer and to Perform.
        a.position = PointerDispatcher::ReferenceToWindow(s.position);
        break;
    case ScriptAction::Move:
        a.kind = UserAction::Kind::Move;
        a.position = PointerDispatcher::ReferenceToWindow(s.position);
        break;
    case ScriptAction::Release:
        a.kind = UserAction::Kind::Release;
        break;
    case ScriptAction::Click:
        a.kind = UserAction::Kind::Click;
        a.name = s.object;
        break;
    case ScriptAction::KeyPress:
        a.kind = UserAction::Kind::KeyPress;
        a.key = s.key;
        break;
    }
    return a;
}

void UserInput::Press(Vec2 windowPos) {
    UserAction a = Of(UserAction::Kind::Press);
    a.position = windowPos;
    Deliver(a);
}
void UserInput::Move(Vec2 windowPos) {
    UserAction a = Of(UserAction::Kind::Move);
    a.position = windowPos;
    Deliver(a);
}
void UserInput::Release() {
    Deliver(Of(UserAction::Kind::Release));
}
void UserInput::KeyPress(Key key) {
    UserAction a = Of(UserAction::Kind::KeyPress);
    a.key = key;
    Deliver(a);
}
void UserInput::ScreenSize(int width, int height) {
    UserAction a = Of(UserAction::Kind::ScreenSize);
    a.width = width;
    a.height = height;
    Deliver(a);
}
void UserInput::Pause(bool paused) {
    UserAction a = Of(UserAction::Kind::Pause);
    a.on = paused;
    Deliver(a);
}
void UserInput::AdClick() {
    Deliver(Of(UserAction::Kind::AdClick));
}
void UserInput::AdClose() {
    Deliver(Of(UserAction::Kind::AdClose));
}
void UserInput::BannerClick() {
    Deliver(Of(UserAction::Kind::BannerClick));
}
void UserInput::DebuggerClose() {
    Deliver(Of(UserAction::Kind::DebuggerClose));
}
void UserInput::DebugSetValue(const std::string& option, int value) {
    UserAction a = Of(UserAction::Kind::DebugSetValue);
    a.name = option;
    a.number = value;
    Deliver(a);
}
void UserInput::DebugFocus(int index) {
    UserAction a = Of(UserAction::Kind::DebugFocus);
    a.number = index;
    Deliver(a);
}
void UserInput::DebugPress(const std::string& option) {
    UserAction a = Of(UserAction::Kind::DebugPress);
    a.name = option;
    Deliver(a);
}
void UserInput::DebugHide() {
    Deliver(Of(UserAction::Kind::DebugHide));
}

void UserInput::SetObserver(std::function<void(const UserAction&)> observer) {
    gObserver = std::move(observer);
}
void UserInput::SetMuted(bool muted) {
    gMuted = muted;
}
bool UserInput::IsMuted() {
    return gMuted;
}

} // namespace engine
