/*
 * Translates between key names and keys, and offers each press to registered handlers in priority
 * order until one returns true. Handlers sit in one static list kept sorted on insertion, and the
 * token from AddHandler identifies an entry both for removal and for checking that it is still
 * registered during a press.
 */
#include "platform/input/Keyboard.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace engine {
namespace {

struct Entry {
    int token;
    int priority;
    Keyboard::Handler fn;
};

struct State {
    std::vector<Entry> handlers; // sorted by descending priority, stable
    int nextToken = 1;
    int presses = 0;
};

State& St() {
    static State* s = new State(); // never destroyed: static objects may call in while the program exits
    return *s;
}

struct Named {
    const char* name;
    Key key;
};

// Names are looked up in lower case, so entries here must be lower case too.
constexpr Named kNames[] = {
    {"escape", Key::Escape}, {"esc", Key::Escape},  {"f1", Key::F1},        {"backquote", Key::Backquote},
    {"`", Key::Backquote},   {"up", Key::Up},       {"down", Key::Down},    {"left", Key::Left},
    {"right", Key::Right},   {"enter", Key::Enter}, {"return", Key::Enter}, {"backspace", Key::Backspace},
    {"tab", Key::Tab},       {"minus", Key::Minus}, {"-", Key::Minus},      {"space", Key::Space},
};

// Indexed by the key's numeric value, so the order must match the enum's; KeyName deals with
// digits before reaching it.
constexpr const char* kDisplay[] = {"Escape", "F1",    "Backquote", "Up",  "Down",  "Left",
                                    "Right",  "Enter", "Backspace", "Tab", "Minus", "Space"};

} // namespace

int DigitOf(Key key) {
    const int k = static_cast<int>(key), d0 = static_cast<int>(Key::Digit0);
    return k >= d0 && k <= d0 + 9 ? k - d0 : -1;
}

std::optional<Key> KeyFromName(const std::string& name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (lower[0] - '0'));
    for (const Named& n : kNames)
        if (lower == n.name) return n.key;
    return std::nullopt;
}

std::string KeyName(Key key) {
    if (const int d = DigitOf(key); d >= 0) return std::string(1, static_cast<char>('0' + d));
    return kDisplay[static_cast<int>(key)];
}

bool Keyboard::Press(Key key) {
    auto& s = St();
    ++s.presses;
    const std::vector<Entry> snapshot = s.handlers; // a handler may add or remove handlers
    for (const Entry& e : snapshot) {
        // A handler removed earlier in the same press is skipped, and one added during it first
        // hears the next press. The snapshot's copy keeps a handler's function alive even if it
        // removes itself while running.
        const bool live = std::any_of(s.handlers.begin(), s.handlers.end(),
                                      [&](const Entry& h) { return h.token == e.token; });
        if (live && e.fn(key)) return true;
    }
    return false;
}

int Keyboard::AddHandler(int priority, Handler handler) {
    auto& s = St();
    const int token = s.nextToken++;
    // Inserting before the first lower priority keeps equals in order of arrival: a new 5 in 10,
    // 5, 1 goes just before the 1.
    auto at = std::find_if(s.handlers.begin(), s.handlers.end(),
                           [&](const Entry& e) { return e.priority < priority; });
    s.handlers.insert(at, {token, priority, std::move(handler)});
    return token;
}

void Keyboard::RemoveHandler(int token) {
    std::erase_if(St().handlers, [token](const Entry& e) { return e.token == token; });
}

int Keyboard::pressCount() {
    return St().presses;
}

} // namespace engine
