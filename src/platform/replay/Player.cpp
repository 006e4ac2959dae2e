/*
 * Answers the game from a recording: the clock and the calendar, remote configuration and ad hooks
 * each hand out the next record of their own list and move its index on. The indices sit in one
 * State, shared by player, clock and hooks, so the first mismatch from whichever side is the one
 * kept. Start installs the hooks, BeforeFrame and the replayInput callback perform the user
 * actions, and Stop removes the hooks. End has to come before Finish, which stays silent once the
 * replay is marked as ended.
 */
#include "platform/replay/Player.h"

#include <cstddef>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/WallClock.h"

namespace engine {

struct Player::State {
    Replay replay;
    std::size_t clock = 0, wall = 0, remote = 0, ads = 0, inputs = 0;
    long long ticks = 0, lastWall = 0;
    std::string divergence;

    bool ended = false; // after the recorded frames of a cut replay: nothing more to follow

    // Ranks the phases within a frame, so that Perform can tell an action still to come from one
    // that is overdue.
    static int Order(char phase) { return phase == 'o' ? 0 : phase == 'b' ? 1 : phase == 'p' ? 2 : 3; }
    void Diverged(const std::string& what) {
        if (!divergence.empty() || ended) return;
        divergence = "frame " + std::to_string(Time::frame()) + ": " + what;
        LogError("replay: the game took another path than the recording (" + divergence + ")");
    }
    // Performs the actions due at (frame, phase).
    void Perform(long long frame, char phase) {
        while (inputs < replay.inputs.size()) {
            const ReplayInput& next = replay.inputs[inputs];
            // At frame 5, phase 'p', an action recorded for frame 5 'r' ranks 3 against 2 and
            // waits; one for frame 5 'b' ranks 1, so it is reported as late and still performed.
            if (next.frame > frame || (next.frame == frame && Order(next.phase) > Order(phase))) break;
            if (next.frame != frame || next.phase != phase) Diverged("a user action came late");
            // The index moves on before the action runs, so a nested call to Perform would not
            // repeat it.
            ++inputs;
            UserInput::Perform(next.action);
        }
    }
};

namespace {

class ReplayClock : public Clock {
public:
    explicit ReplayClock(std::shared_ptr<Player::State> s) : s_(std::move(s)) {}
    double BeginFrame() override { return Read(false); }
    double Now() const override { return Read(true); }

private:
    double Read(bool withinFrame) const {
        Player::State& s = *s_;
        const auto& readings = s.replay.clock;
        // A reading is used up only when its kind matches: an extra Now() gets the current time
        // again and leaves the next frame's reading in place.
        if (s.clock < readings.size() && readings[s.clock].withinFrame == withinFrame) {
            s.ticks += readings[s.clock++].ticks;
        } else if (withinFrame) {
            s.Diverged("the real clock was read more often within a frame than recorded");
        } else {
            // Past the end (or off the recording): frames of 1/60 s.
            s.Diverged("a frame began that the recording's clock did not hold");
            // Unread readings of the previous frame still add their ticks, so the new frame begins
            // at its recorded time. With 2 ms and 3 ms left unread before a frame reading of 11
            // ms, the clock moves on by 16 ms.
            while (s.clock < readings.size() && readings[s.clock].withinFrame)
                s.ticks += readings[s.clock++].ticks;
            if (s.clock < readings.size())
                s.ticks += readings[s.clock++].ticks;
            else
                s.ticks += 16'666'667;
        }
        return RealClock::Seconds(s.ticks);
    }
    std::shared_ptr<Player::State> s_;
};

} // namespace

Player::Player(Replay replay) : state_(std::make_shared<State>()) {
    state_->replay = std::move(replay);
}

Player::~Player() {
    Stop();
}

std::unique_ptr<Clock> Player::MakeClock() {
    if (state_->replay.realClock) return std::make_unique<ReplayClock>(state_);
    return std::make_unique<VirtualClock>(1.0 / 60.0);
}

void Player::Start() {
    started_ = true;
    for (const Settings::Entry& e : state_->replay.store) {
        switch (e.type) {
        case Settings::Type::Int:
            Settings::SetInt(e.key, e.intValue);
            break;
        case Settings::Type::Float:
            Settings::SetFloat(e.key, e.floatValue);
            break;
        case Settings::Type::String:
            Settings::SetString(e.key, e.stringValue);
            break;
        }
    }
    Settings::Commit();
    // The hooks hold the state weakly: they don't keep it alive, and once it is gone each falls
    // back to an answer of its own.
    std::weak_ptr<State> weak = state_;
    WallClock::SetSource([weak] {
        auto s = weak.lock();
        if (!s) return WallClock::SystemNanos();
        if (s->wall < s->replay.wall.size()) return s->lastWall = s->replay.wall[s->wall++];
        s->Diverged("the calendar was read more often than recorded");
        // Past the last record the calendar stands still at the latest reading, or at 0 if there
        // was none.
        return s->lastWall;
    });
    RemoteConfig::SetAnswerSource([weak]() -> std::optional<std::pair<long long, FetchAnswer>> {
        auto s = weak.lock();
        if (!s) return std::nullopt;
        if (s->remote < s->replay.remote.size()) return s->replay.remote[s->remote++];
        s->Diverged("a remote configuration fetch the recording did not answer");
        return std::nullopt;
    });
    AdMediation::SetDecisionHook([weak](const AdDecision& scripted) {
        auto s = weak.lock();
        if (!s) return scripted;
        if (s->ads < s->replay.ads.size()) {
            const AdDecision& d = s->replay.ads[s->ads];
            // A request that doesn't match leaves the record in place, so a later request for the
            // same kind and ad unit can still take it.
            if (d.kind == scripted.kind && d.adUnitId == scripted.adUnitId) {
                ++s->ads;
                return d;
            }
        }
        s->Diverged("the ad network was asked for " +
                    std::string(scripted.kind == AdDecision::Kind::Load ? "a load of " : "a show of ") +
                    scripted.adUnitId + ", which the recording did not hold next");
        return scripted;
    });
    UserInput::SetMuted(true);
    Engine::Get().replayInput = [weak](Engine::Phase phase) {
        if (auto s = weak.lock()) s->Perform(Time::frame(), phase == Engine::Phase::Render ? 'r' : 'p');
    };
    state_->Perform(0, 'o');
}

void Player::BeforeFrame() {
    // Time::frame() still counts the frame before, so actions due ahead of frame 8 are performed
    // while it reads 7.
    state_->Perform(Time::frame() + 1, 'b');
}

bool Player::Done() const {
    return Time::frame() >= state_->replay.frames;
}

void Player::End() {
    // A cut replay, or one stopped before its end (the window closed), has nothing more to follow.
    if (!state_->replay.quit || Time::frame() < state_->replay.frames) state_->ended = true;
}

bool Player::StoppedEarly() const {
    return Time::frame() < state_->replay.frames;
}

void Player::Finish() {
    State& s = *state_;
    if (!s.divergence.empty() || s.ended) return;
    // Only the first list with records left is named, in this order, even if several have some.
    const char* left = s.clock < s.replay.clock.size()     ? "clock readings"
                       : s.wall < s.replay.wall.size()     ? "calendar readings"
                       : s.remote < s.replay.remote.size() ? "remote configuration answers"
                       : s.ads < s.replay.ads.size()       ? "ad network decisions"
                       : s.inputs < s.replay.inputs.size() ? "user actions"
                                                           : nullptr;
    if (left) {
        s.divergence = std::string("the recording holds ") + left + " the game never took";
        LogError("replay: the game took another path than the recording (" + s.divergence + ")");
    }
}

void Player::Stop() {
    if (!started_) return;
    started_ = false;
    WallClock::SetSource(nullptr);
    RemoteConfig::SetAnswerSource(nullptr);
    AdMediation::SetDecisionHook(nullptr);
    UserInput::SetMuted(false);
    Engine::Get().replayInput = nullptr;
}

const std::string& Player::divergence() const {
    return state_->divergence;
}

const Replay& Player::replay() const {
    return state_->replay;
}

} // namespace engine
