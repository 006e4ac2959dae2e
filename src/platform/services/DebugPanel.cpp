/*
 * Keeps the options that containers register and operates them by name or from the keyboard.
 * Registrations, visibility, focus and typed text share one State, and each listing is built from
 * it as copies. Keys arrive at HandleKey, which moves the focus, edits the text or calls Press and
 * SetValue. Typed and stepped numbers both end in SetValue, where Fit bounds them before the
 * container's setter runs. The focus is an index into Items(), not a name, so it can land on
 * another option when registrations change.
 */
#include "platform/services/DebugPanel.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/engine/Log.h"
#include "platform/ui/ClosableWindows.h"

namespace engine {
namespace {

struct Container {
    std::string name;
    std::vector<DebugOption> options;
};

struct State {
    std::vector<Container> containers;
    bool visible = false;
    // Non-zero tokens belong to the open window and the installed key handler. Hide gives the
    // first one back; the second is kept, even through Reset.
    int windowToken = 0;
    int keyToken = 0;
    int focus = 0;
    bool editing = false;
    // Holds at least one character while editing is true and is empty otherwise; Backspace relies
    // on this.
    std::string edit;
};

State& St() {
    static State* s = new State(); // never destroyed: static objects may call in while the program exits
    return *s;
}

constexpr int kKeyPriority = 100;
// Room for a minus sign and ten digits, as in -2147483648. Even eleven digits fit a long long, so
// CommitEdit can parse without overflow and leave the bounds to Fit.
constexpr size_t kMaxTyped = 11;

void InstallKeys() {
    auto& s = St();
    if (!s.keyToken)
        s.keyToken = Keyboard::AddHandler(kKeyPriority, [](Key k) { return DebugPanel::HandleKey(k); });
}

// Searches containers in registration order, and the first match wins if names repeat. It returns
// a copy, so a callback that replaces or removes its own container does not destroy the function
// being run.
std::optional<DebugOption> Find(const std::string& name) {
    for (const Container& c : St().containers)
        for (const DebugOption& o : c.options)
            if (o.name == name) return o;
    return std::nullopt;
}

void StopEditing() {
    St().editing = false;
    St().edit.clear();
}

// Stores what is being typed into the focused field.
void CommitEdit() {
    auto& s = St();
    if (!s.editing) return;
    const std::string text = s.edit;
    // Typing ends before the setter runs, so the text is copied first, and a setter that calls
    // back into the panel finds no edit to store twice.
    StopEditing();
    const auto items = DebugPanel::Items();
    if (s.focus < 0 || s.focus >= static_cast<int>(items.size())) return;
    const DebugOption& o = items[s.focus];
    // An empty text or a lone minus is no number; the field keeps its value.
    if (o.kind != DebugOption::Kind::Integer || text.empty() || text == "-") return;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end) return;
    DebugPanel::SetValue(o.name, static_cast<int>(DebugPanel::Fit(o, v)));
}

} // namespace

void DebugPanel::Register(const std::string& container, std::vector<DebugOption> options) {
    auto& s = St();
    InstallKeys();
    for (Container& c : s.containers) {
        if (c.name == container) {
            c.options = std::move(options);
            return;
        }
    }
    s.containers.push_back({container, std::move(options)});
}

void DebugPanel::Unregister(const std::string& container) {
    std::erase_if(St().containers, [&](const Container& c) { return c.name == container; });
    StopEditing();
}

bool DebugPanel::IsRegistered(const std::string& container) {
    const auto& cs = St().containers;
    return std::any_of(cs.begin(), cs.end(), [&](const Container& c) { return c.name == container; });
}

void DebugPanel::Show() {
    auto& s = St();
    InstallKeys();
    if (s.visible) return;
    s.visible = true;
    s.windowToken = ClosableWindows::Opened("DebugOptions", [] { DebugPanel::Hide(); });
}

void DebugPanel::Hide() {
    auto& s = St();
    if (!s.visible) return;
    // Cleared before Closed is called, so a nested Hide would return at the check above.
    s.visible = false;
    StopEditing();
    ClosableWindows::Closed(s.windowToken);
    s.windowToken = 0;
}

void DebugPanel::Toggle() {
    if (IsVisible())
        Hide();
    else
        Show();
}

bool DebugPanel::IsVisible() {
    return St().visible;
}

std::vector<DebugPanel::Category> DebugPanel::Categories() {
    std::vector<Category> out;
    for (const Container& c : St().containers) {
        for (const DebugOption& o : c.options) {
            auto it =
                std::find_if(out.begin(), out.end(), [&](const Category& k) { return k.name == o.category; });
            if (it == out.end()) {
                out.push_back({o.category, {}});
                // push_back may move the elements and invalidate the iterator, so it is taken
                // again.
                it = out.end() - 1;
            }
            it->options.push_back(o);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Category& a, const Category& b) { return a.name < b.name; });
    for (Category& k : out)
        std::stable_partition(k.options.begin(), k.options.end(),
                              [](const DebugOption& o) { return o.kind == DebugOption::Kind::Integer; });
    return out;
}

std::vector<DebugOption> DebugPanel::Items() {
    std::vector<DebugOption> out;
    for (Category& k : Categories())
        for (DebugOption& o : k.options)
            out.push_back(std::move(o));
    return out;
}

// Works in long long because the span between two int limits can exceed an int. A reversed range
// is swapped, and a step below 1 counts as 1, which also avoids dividing by zero.
int DebugPanel::Fit(const DebugOption& field, long long value) {
    const long long lo = std::min(field.min, field.max), hi = std::max(field.min, field.max);
    const long long step = std::max(1, field.step);
    long long v = std::clamp(value, lo, hi);
    // Rounds to the nearest step counted from lo. With range 0 to 10 and step 4, 6 gives (6 + 2) /
    // 4 * 4 = 8; 10 gives 12, which is past hi and drops back to 8, so a maximum off the grid is
    // not reached.
    v = lo + (v - lo + step / 2) / step * step;
    if (v > hi) v -= step;
    return static_cast<int>(std::clamp(v, lo, hi));
}

bool DebugPanel::SetValue(const std::string& option, int value) {
    const auto o = Find(option);
    if (!o || o->kind != DebugOption::Kind::Integer || !o->set) {
        LogWarning("debug panel: no number field '" + option + "'");
        return false;
    }
    o->set(Fit(*o, value));
    return true;
}

bool DebugPanel::Press(const std::string& option) {
    const auto o = Find(option);
    // Enter on a focused note ends here without the warning meant for unknown names.
    if (o && o->kind == DebugOption::Kind::Note) return false;
    if (!o || o->kind != DebugOption::Kind::Button || !o->action) {
        LogWarning("debug panel: no button '" + option + "'");
        return false;
    }
    o->action();
    return true;
}

std::optional<int> DebugPanel::Value(const std::string& option) {
    const auto o = Find(option);
    if (!o || o->kind != DebugOption::Kind::Integer || !o->get) return std::nullopt;
    return o->get();
}

int DebugPanel::focus() {
    return St().focus;
}
bool DebugPanel::IsEditing() {
    return St().editing;
}
const std::string& DebugPanel::editText() {
    return St().edit;
}

void DebugPanel::SetFocus(int index) {
    // Must run before the focus moves, since CommitEdit stores the text into the field focused at
    // that moment.
    CommitEdit();
    const int n = static_cast<int>(Items().size());
    // The second modulo handles negative indexes: with 5 items, -1 gives (-1 + 5) % 5 = 4, the
    // last one.
    St().focus = n > 0 ? ((index % n) + n) % n : 0;
}

bool DebugPanel::HandleKey(Key key) {
    auto& s = St();
    if (!s.visible) return false;
    const auto items = Items();
    if (items.empty()) return false;
    // The list may have shrunk since the last key; an index past its end restarts at the top.
    if (s.focus >= static_cast<int>(items.size())) s.focus = 0;
    const DebugOption& o = items[s.focus];
    const bool field = o.kind == DebugOption::Kind::Integer;
    if (const int d = DigitOf(key); d >= 0 || key == Key::Minus) {
        // Digits on a button or note are taken but ignored, so the game does not see them.
        if (!field) return true;
        // Minus restarts the text, so it can only be the first character; the first digit also
        // starts from empty.
        if (!s.editing || key == Key::Minus) {
            s.editing = true;
            s.edit.clear();
        }
        if (s.edit.size() < kMaxTyped) s.edit += d >= 0 ? static_cast<char>('0' + d) : '-';
        return true;
    }
    switch (key) {
    case Key::Up:
        SetFocus(s.focus - 1);
        return true;
    case Key::Down:
    case Key::Tab:
        SetFocus(s.focus + 1);
        return true;
    case Key::Left:
    case Key::Right:
        if (field) {
            CommitEdit();
            // Read after CommitEdit, so the step starts from a number just typed: 8 typed with
            // step 4, then Right, gives 12 if the range allows it.
            const long long now = o.get ? o.get() : o.min;
            const long long step = std::max(1, o.step);
            SetValue(o.name, Fit(o, key == Key::Left ? now - step : now + step));
        }
        return true;
    case Key::Backspace:
        if (s.editing) {
            s.edit.pop_back();
            if (s.edit.empty()) StopEditing();
        }
        return true;
    case Key::Enter:
    case Key::Space:
        if (s.editing)
            CommitEdit();
        else if (!field)
            Press(o.name);
        return true;
    case Key::Escape:
        if (!s.editing) return false;
        StopEditing();
        return true;
    default:
        return false;
    }
}

void DebugPanel::Reset() {
    // Comes first so that the window token is handed back while it is still known.
    Hide();
    auto& s = St();
    s.containers.clear();
    s.focus = 0;
    StopEditing();
}

} // namespace engine
