#pragma once
// Records a session as it is played: the settings store at the start, then every reading of the real
// clock and the calendar, every remote configuration answer and ad network decision, and every user
// action with its frame and phase (see Replay.h). Only notes: the game plays exactly as unrecorded.
// Main thread.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Time.h"
#include "platform/replay/Replay.h"

namespace engine {

class Recorder {
public:
    // `header`: the version, session, seed, window, clock kind and autoClose to write; the store is taken
    // by Start.
    explicit Recorder(Replay header);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The real clock, each reading noted. `ticks` replaces the steady clock's nanoseconds (tests).
    std::unique_ptr<Clock> MakeRealClock(std::function<long long()> ticks = {});
    // Notes the settings store as it stands, then starts noting what the game takes from outside.
    void Start();
    // Stops noting (what was noted stays).
    void Stop();

    // Past `bytes` of records the recorder stops noting, once, with a warning (0: no limit).
    void SetLimit(std::size_t bytes);
    bool overflowed() const;
    std::size_t size() const;
    // How often the player paused the game (a window losing focus) since Start.
    int pauseCount() const;

    // The whole replay so far, closed with the end lines.
    std::string Text(long long levelStart, long long frames, bool quit) const;
    // Writes Text(...) to `path` whole: into a temporary file beside it, then renamed over it.
    bool Write(const std::filesystem::path& path, long long levelStart, long long frames, bool quit,
               std::string& error) const;

    struct Body;

private:
    Replay header_;
    std::shared_ptr<Body> body_;
    bool started_ = false;
};

} // namespace engine
