/*
 * Writes down what a session took from outside as lines of one text, in the order it happened:
 * clock steps, user actions, calendar readings, remote configuration answers and ad decisions. The
 * clock and the hooks share a Body that holds this text, and lines reach it only between Start and
 * Stop, or until the size limit. Text and Write put the header before it and the end lines after
 * it, so both still work after Stop.
 */
#include "platform/replay/Recorder.h"

#include <cstdio>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/WallClock.h"

namespace engine {

struct Recorder::Body {
    std::string text;
    bool noting = false;
    std::size_t limit = 0;
    bool over = false;
    int pauses = 0;

    void Note(const std::string& line) {
        if (!noting) return;
        // A line that would pass the limit is dropped whole and noting ends for good measure of
        // order: with a limit of 100 bytes and 95 held, a 10-byte line stops the record at 95, and
        // a later 3-byte line is not taken either, so the text has no gap. A limit of 0 means
        // none.
        if (limit > 0 && text.size() + line.size() > limit) {
            noting = false;
            over = true;
            LogWarning("replay: the session's record passed " + std::to_string(limit >> 20) +
                       " MiB; recording stops here");
            return;
        }
        text += line;
    }
};

namespace {

// The steady clock's nanoseconds since it was made, as RealClock reads them.
class RecordingClock : public Clock {
public:
    RecordingClock(std::shared_ptr<Recorder::Body> body, std::function<long long()> ticks)
        : body_(std::move(body)), ticks_(std::move(ticks)) {}
    double BeginFrame() override { return Read(false); }
    double Now() const override { return Read(true); }

private:
    double Read(bool withinFrame) const {
        const long long t = ticks_ ? ticks_() : real_.Ticks();
        // A clock source that went back is read as standing still, as the engine takes it.
        const long long step = t > last_ ? t - last_ : 0;
        last_ += step;
        body_->Note(ReplayFile::ClockLine({withinFrame, step}));
        return RealClock::Seconds(last_);
    }
    std::shared_ptr<Recorder::Body> body_;
    std::function<long long()> ticks_;
    RealClock real_;
    mutable long long last_ = 0;
};

// The frame and phase an action arrives at.
ReplayInput Arrival(const UserAction& action) {
    ReplayInput in;
    in.action = action;
    switch (Engine::Get().phase()) {
    case Engine::Phase::Between:
        // Only input before the first frame with no active scene gets 'o', which the player
        // performs in Start. Other input between frames belongs to the next one: after frame 7 it
        // is noted as frame 8, 'b', matching Player::BeforeFrame.
        if (!Scene::Active() && Time::frame() == 0) {
            in.frame = 0;
            in.phase = 'o';
        } else {
            in.frame = Time::frame() + 1;
            in.phase = 'b';
        }
        break;
    case Engine::Phase::Poll:
    case Engine::Phase::Step:
        in.frame = Time::frame();
        in.phase = 'p';
        break;
    case Engine::Phase::Render:
        in.frame = Time::frame();
        in.phase = 'r';
        break;
    }
    return in;
}

} // namespace

Recorder::Recorder(Replay header) : header_(std::move(header)), body_(std::make_shared<Body>()) {}

Recorder::~Recorder() {
    Stop();
}

std::unique_ptr<Clock> Recorder::MakeRealClock(std::function<long long()> ticks) {
    header_.realClock = true;
    return std::make_unique<RecordingClock>(body_, std::move(ticks));
}

void Recorder::Start() {
    // The settings are copied before the hooks go in, so the header holds them as they were when
    // the recording began.
    header_.store = Settings::List();
    body_->noting = true;
    started_ = true;
    std::weak_ptr<Body> weak = body_;
    UserInput::SetObserver([weak](const UserAction& a) {
        auto b = weak.lock();
        if (!b) return;
        b->Note(ReplayFile::InputLine(Arrival(a)));
        // Pauses are counted even after the limit has stopped the text.
        if (a.kind == UserAction::Kind::Pause && a.on) ++b->pauses;
    });
    WallClock::SetSource([weak] {
        const long long now = WallClock::SystemNanos();
        if (auto b = weak.lock()) b->Note(ReplayFile::WallLine(now));
        return now;
    });
    RemoteConfig::SetAnswerObserver([weak](const FetchAnswer& answer) {
        if (auto b = weak.lock()) b->Note(ReplayFile::RemoteLine(Time::frame(), answer));
    });
    AdMediation::SetDecisionHook([weak](const AdDecision& d) {
        if (auto b = weak.lock()) b->Note(ReplayFile::AdLine(d));
        return d;
    });
}

void Recorder::Stop() {
    // A clock made earlier keeps its share of the body and may go on being read; with noting off,
    // its lines are dropped.
    body_->noting = false;
    if (!started_) return;
    started_ = false;
    UserInput::SetObserver(nullptr);
    WallClock::SetSource(nullptr);
    RemoteConfig::SetAnswerObserver(nullptr);
    AdMediation::SetDecisionHook(nullptr);
}

void Recorder::SetLimit(std::size_t bytes) {
    // Takes effect at the next line: text already held is not cut, and raising the limit after an
    // overflow does not resume the record.
    body_->limit = bytes;
}
bool Recorder::overflowed() const {
    return body_->over;
}
int Recorder::pauseCount() const {
    return body_->pauses;
}
std::size_t Recorder::size() const {
    return body_->text.size();
}

std::string Recorder::Text(long long levelStart, long long frames, bool quit) const {
    return ReplayFile::Header(header_) + body_->text + ReplayFile::EndLines(levelStart, frames, quit);
}

bool Recorder::Write(const std::filesystem::path& path, long long levelStart, long long frames, bool quit,
                     std::string& error) const {
    const std::filesystem::path temp = path.string() + ".part";
    {
        // The stream lives in its own block so that the file is closed before it is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) {
            const std::string head = ReplayFile::Header(header_);
            out.write(head.data(), static_cast<std::streamsize>(head.size()));
            out.write(body_->text.data(), static_cast<std::streamsize>(body_->text.size()));
            const std::string end = ReplayFile::EndLines(levelStart, frames, quit);
            out.write(end.data(), static_cast<std::streamsize>(end.size()));
            // Flushing brings out errors of buffered writes before the stream is checked.
            out.flush();
        }
        if (!out) {
            error = "cannot write " + temp.string();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    // The target is replaced only once the whole text is in the temporary file, so a failed write
    // leaves an earlier recording as it was.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot replace " + path.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace engine
