#include "platform/ui/ClosableWindows.h"

#include <algorithm>

namespace engine {
namespace {

struct Entry {
    int token;
    std::string name;
    std::function<void()> close;
};

struct State {
    std::vector<Entry> open;
    int nextToken = 1;
};

State& St() {
    static State* s = new State(); // never destroyed: static objects may call in while the program exits
    return *s;
}

} // namespace

int ClosableWindows::Opened(const std::string& name, std::function<void()> close) {
    auto& s = St();
    const int token = s.nextToken++;
    s.open.push_back({token, name, std::move(close)});
    return token;
}

void ClosableWindows::Closed(int token) {
    std::erase_if(St().open, [token](const Entry& e) { return e.token == token; });
}

bool ClosableWindows::CloseTop() {
    auto& s = St();
    if (s.open.empty()) return false;
    Entry top = s.open.back();
    // Off the list first: the close action usually hides the window, which reports Closed again.
    Closed(top.token);
    if (top.close) top.close();
    return true;
}

bool ClosableWindows::AnyOpen() {
    return !St().open.empty();
}

std::vector<std::string> ClosableWindows::OpenNames() {
    std::vector<std::string> out;
    for (const Entry& e : St().open)
        out.push_back(e.name);
    return out;
}

} // namespace engine
