#pragma once
// Plays a recorded session back: the clock gives the recorded readings, the calendar, the remote
// configuration and the ad network answer as they did, the window's own input is muted, and the
// recorded user actions are performed at their frames and phases. Whatever the game asks for that the
// recording does not hold is a divergence: the first is kept and logged once, and the game goes on with
// a stand-in answer. After the recorded frames, nothing counts as a divergence any more (a replay cut
// at a level's end still quits). Main thread.
#include <memory>
#include <string>

#include "platform/engine/Time.h"
#include "platform/replay/Replay.h"

namespace engine {

class Player {
public:
    explicit Player(Replay replay);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The clock the session ran on: the recorded readings of the real clock, or the virtual clock.
    std::unique_ptr<Clock> MakeClock();
    // After the boot: restores the settings store, installs the recorded answers, mutes the window's
    // input and performs the actions due before the first scene.
    void Start();
    // Before each frame: the actions due before it.
    void BeforeFrame();
    // The recorded frames have all run.
    bool Done() const;
    // The game is about to quit: for a replay that was cut at a level's end, or stopped before its
    // end, what the quit asks for is no longer followed.
    void End();
    // Fewer frames ran than were recorded (the window was closed, the program told to quit).
    bool StoppedEarly() const;
    // After the game quit: records the game never asked for are a divergence too (for a replay that
    // ended with a quit).
    void Finish();
    // Uninstalls everything Start installed.
    void Stop();

    // Empty while the game follows the recording.
    const std::string& divergence() const;
    const Replay& replay() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    bool started_ = false;
};

} // namespace engine
