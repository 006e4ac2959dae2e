#pragma once
// Timed pointer actions read from a text file, one a line:
//   FRAME press X Y | FRAME move X Y | FRAME release | FRAME click OBJECT_NAME | FRAME key NAME
// X and Y in the 720 x 1280 reference layout, NAME a key name of input/Keyboard.h; '#' starts a comment;
// blank lines are skipped. Frames count from 1 (the first frame of the run). Actions of one frame run in file
// order, before the engine's frame.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/input/Keyboard.h"

namespace engine {

struct ScriptAction {
    long long frame = 0;
    enum Kind { Press, Move, Release, Click, KeyPress } kind = Press;
    Vec2 position{0, 0};
    std::string object;
    Key key = Key::Escape;
};

class ScriptedInput {
public:
    // Parses a script; on a malformed line fills `error` with "line N: ..." and returns nullopt.
    static std::optional<ScriptedInput> Parse(const std::string& text, std::string& error);
    // Reads a regular file of at most kMaxBytes and parses it; anything else (a folder, a device, a
    // larger file) is refused with `error` set.
    static std::optional<ScriptedInput> Load(const std::string& path, std::string& error);
    static constexpr size_t kMaxBytes = 1 << 20;
    // Sends the actions due at `frame` to the pointer dispatcher and the keyboard.
    void Apply(long long frame);
    // The actions due at `frame`, taken off the script (for a caller that delivers them itself).
    std::vector<ScriptAction> Take(long long frame);
    bool Finished() const { return next_ >= actions_.size(); }
    const std::vector<ScriptAction>& actions() const { return actions_; }

private:
    std::vector<ScriptAction> actions_;
    size_t next_ = 0;
};

} // namespace engine
