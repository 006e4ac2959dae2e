#pragma once
// The program's side of replays: which options a replay carries, the data folder a replay plays into,
// and the replay of the last level that every session keeps in its data folder.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "platform/replay/Recorder.h"

namespace app {

// The options that decide how the game plays (not where it writes, nor how it is shown).
nlohmann::json SessionOf(const Options& options);
// Takes a replay's session into `options`, checked as the command line would be; false with `error`.
bool ApplySession(const nlohmann::json& session, Options& options, std::string& error);

// The data folder a replay plays into: `given` when it holds no game yet, else none (`error` says why);
// without one, a new folder under the system's temporary folder.
std::optional<std::filesystem::path> ReplayDataDir(const std::string& given, std::string& error);

// The replay of the last level, kept in the data folder as kFileName and rewritten whole when a level
// ends (the result screen shows), when the game is paused and when it quits. It holds the session from
// its launch (a level cannot be played again without what came before it) and marks the frame the last
// level began at; past kMaxBytes it is no longer rewritten. The debug options panel shows where it is.
class LastLevelReplay {
public:
    static constexpr const char* kFileName = "last-level.replay";
    static constexpr std::size_t kMaxBytes = 8u << 20;

    LastLevelReplay(engine::Recorder& recorder, const std::filesystem::path& dataDir);
    ~LastLevelReplay();
    LastLevelReplay(const LastLevelReplay&) = delete;
    LastLevelReplay& operator=(const LastLevelReplay&) = delete;

    // Before each frame: writes the file when a level ended or the game paused during the last frame.
    void BeforeFrame();
    // After the game quit, with the frames it ran.
    void Quit(long long frames);
    const std::filesystem::path& path() const { return path_; }

private:
    void Write(long long frames, bool quit);
    engine::Recorder& recorder_;
    std::filesystem::path path_;
    int sceneToken_ = 0;
    long long levelStart_ = 0;
    int levelNumber_ = 0;
    bool due_ = false;
    int pauses_ = 0;
    bool tooLong_ = false;
    bool unwritable_ = false;
    std::string written_; // what the panel shows
};

} // namespace app
