/*
 * Turns a text script into actions sorted by frame and hands them out in that order. Load checks
 * and reads the file, then passes its text to Parse. Apply and Take advance the same cursor,
 * next_, so an action given out by one is not seen by the other. Frame numbers passed to them
 * should not go backwards, as the cursor does not.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/input/Pointer.h"

namespace engine {

std::optional<ScriptedInput> ScriptedInput::Parse(const std::string& text, std::string& error) {
    ScriptedInput s;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The comment is cut before the line is split, so an object name cannot contain '#'. Names
        // are also single words, since they are read up to the next space.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string frameTok, verb;
        if (!(ls >> frameTok)) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        ScriptAction a;
        try {
            size_t used = 0;
            // stoll stops at the first character it cannot use: "12ab" gives 12 with used at 2 of
            // 4, which is refused below. Text with no number, or one too large, throws and gets
            // the same message.
            a.frame = std::stoll(frameTok, &used);
            if (used != frameTok.size() || a.frame < 1) return fail("the frame must be a whole number >= 1");
        } catch (...) {
            return fail("the frame must be a whole number >= 1");
        }
        if (!(ls >> verb)) return fail("missing action (press, move, release, click or key)");
        if (verb == "press" || verb == "move") {
            a.kind = verb == "press" ? ScriptAction::Press : ScriptAction::Move;
            float x, y;
            if (!(ls >> x >> y)) return fail(verb + " needs X Y");
            // Stated as the accepted range and negated, so a NaN would be refused too.
            if (!(x >= -10000 && x <= 10000 && y >= -10000 && y <= 10000))
                return fail("coordinates out of range");
            a.position = {x, y};
        } else if (verb == "release") {
            a.kind = ScriptAction::Release;
        } else if (verb == "click") {
            a.kind = ScriptAction::Click;
            if (!(ls >> a.object)) return fail("click needs an object name");
        } else if (verb == "key") {
            a.kind = ScriptAction::KeyPress;
            std::string name;
            if (!(ls >> name)) return fail("key needs a key name");
            const auto key = KeyFromName(name);
            if (!key) return fail("unknown key '" + name + "'");
            a.key = *key;
        } else {
            return fail("unknown action '" + verb + "'");
        }
        std::string extra;
        // A leftover word rejects the script, as in "5 release 10".
        if (ls >> extra) return fail("unexpected '" + extra + "'");
        s.actions_.push_back(a);
    }
    // Lines may stand in any frame order: 3, 1, 3 becomes 1, 3, 3. The sort must be stable, or the
    // two actions of frame 3 could swap.
    std::stable_sort(s.actions_.begin(), s.actions_.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.frame < b.frame; });
    return s;
}

std::optional<ScriptedInput> ScriptedInput::Load(const std::string& path, std::string& error) {
    // With the error code, a failed lookup is reported through `error` instead of an exception.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "not a regular file";
        return std::nullopt;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    // Read one byte past the limit, so a file that grew after the check is refused too.
    std::string text(kMaxBytes + 1, '\0');
    f.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the end and fail flags but not bad, so it is normal
    // here; gcount then gives its true length.
    if (f.bad()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(f.gcount()));
    // Exactly 1048576 bytes pass, and one more is refused.
    if (text.size() > kMaxBytes) {
        error = "larger than " + std::to_string(kMaxBytes / 1024) + " KiB";
        return std::nullopt;
    }
    return Parse(text, error);
}

void ScriptedInput::Apply(long long frame) {
    // Overdue actions are caught up: one for frame 3 runs at frame 5 if frames 3 and 4 were never
    // applied.
    while (next_ < actions_.size() && actions_[next_].frame <= frame) {
        const ScriptAction& a = actions_[next_++];
        switch (a.kind) {
        case ScriptAction::Press:
            // Scripts use the reference layout while the dispatcher expects window pixels.
            PointerDispatcher::Press(PointerDispatcher::ReferenceToWindow(a.position));
            break;
        case ScriptAction::Move:
            PointerDispatcher::Move(PointerDispatcher::ReferenceToWindow(a.position));
            break;
        case ScriptAction::Release:
            PointerDispatcher::Release();
            break;
        case ScriptAction::Click:
            // The result is ignored, so a click that fails leaves the rest of the script running.
            PointerDispatcher::ClickObject(a.object);
            break;
        case ScriptAction::KeyPress:
            Keyboard::Press(a.key);
            break;
        }
    }
}

// Positions stay in the reference layout; the caller has to convert them.
std::vector<ScriptAction> ScriptedInput::Take(long long frame) {
    std::vector<ScriptAction> due;
    while (next_ < actions_.size() && actions_[next_].frame <= frame)
        due.push_back(actions_[next_++]);
    return due;
}

} // namespace engine
