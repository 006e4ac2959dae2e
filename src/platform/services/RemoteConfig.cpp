// The local cloud platform. Sections: reading the file (worker), the fetch and its answer (main
// thread), values, reset.
#include "platform/services/RemoteConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {
constexpr const char* kFile = "remote_config.json";

DependencyStatus gDependencyStatus = DependencyStatus::Available;

using FetchResult = FetchAnswer;

// Reset leaves this and gAnswerSource in place, so a recording or a replay that was set up before
// a reset goes on after it.
std::function<void(const FetchAnswer&)> gAnswerObserver;
RemoteConfig::AnswerSource gAnswerSource;

// Main-thread state.
std::map<std::string, nlohmann::json> gDefaults, gFetched, gActive;
LastFetchStatus gStatus = LastFetchStatus::Pending;
// Empty until a fetch succeeds; a later failure leaves it and gFetched as they are. Activate and
// the cache check take a set value to mean that gFetched holds a real answer, so the two must
// change together.
std::optional<std::chrono::steady_clock::time_point> gLastSuccess;
int gFileReads = 0;
// Raised by Reset. A queued callback carries the number it was made under and does nothing once
// the two differ, so Reset need not take anything off the queue.
std::atomic<int> gGeneration{0};

// ---- reading the file (worker) ----

// What the worker hands over. The worker holds it as long as it runs and touches nothing else, so
// nobody has to wait for it: whoever stops caring simply lets go of it.
struct Read {
    // Guards `done` and `result`, which the worker writes and Poll reads.
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    FetchResult result;
};

FetchResult Failed(std::string error, bool missing = false) {
    FetchResult r;
    r.error = std::move(error);
    r.missing = missing;
    return r;
}

// A regular file of bounded size, or a failure. Opened without blocking (a FIFO would wait for a writer)
// and checked on the open file itself, so what is read is what was checked.
FetchResult ReadFile(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Copied at once, because building the messages below makes calls that may change errno.
        const int e = errno;
        if (e == ENOENT) return Failed("no " + name + " in the data folder", true);
        return Failed("cannot open " + path.string() + ": " + std::strerror(e));
    }
    struct stat st {};
    FetchResult r;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r = Failed(path.string() + " is not a regular file");
    } else if (static_cast<unsigned long long>(st.st_size) > RemoteConfig::kMaxFileBytes) {
        r = Failed(path.string() + " is larger than " + std::to_string(RemoteConfig::kMaxFileBytes) +
                   " bytes");
    } else {
        // One byte more than allowed tells a file that grew since.
        std::string text(RemoteConfig::kMaxFileBytes + 1, '\0');
        std::size_t got = 0;
        bool failed = false;
        // A read may return fewer bytes than asked for, so the loop goes on until end of file (0),
        // an error or a full buffer; an interrupted call is repeated. A file of exactly 65536
        // bytes leaves one of the 65537 bytes free and the next read returns 0, while a longer one
        // fills the buffer and is refused below.
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (failed) {
            r = Failed("cannot read " + path.string() + ": " + std::strerror(errno));
        } else if (got > RemoteConfig::kMaxFileBytes) {
            r = Failed(path.string() + " is larger than " + std::to_string(RemoteConfig::kMaxFileBytes) +
                       " bytes");
        } else {
            // Cuts off the unused zero bytes, which the parser would otherwise see as text after
            // the document.
            text.resize(got);
            std::string error;
            r.ok = RemoteConfig::ParseDocument(text, r.values, error);
            if (!r.ok) r.error = path.string() + " " + error;
        }
    }
    ::close(fd);
    return r;
}

// ---- the fetch and its answer (main thread) ----

struct Fetch {
    int generation = 0;
    // Both are fixed when the fetch is asked for: asked at 20.0, it is due at 20.5 and times out
    // at 30.0. Poll looks at timeoutAt only on the real clock.
    double answerAt = 0, timeoutAt = 0; // unscaled game time
    std::shared_ptr<Read> read;         // none: answered from the cache
    std::function<void()> done;
    // A replay's answer and its frame.
    std::optional<std::pair<long long, FetchAnswer>> replayed;
};

// The order matters. The observer comes first, because the values are moved out of the result
// afterwards; `done` comes last, so a callback that asks for the status or calls Activate already
// sees this outcome. A failure changes only the status, and the values fetched earlier stay
// usable.
void Answer(const Fetch& f, FetchResult result) {
    if (gAnswerObserver) gAnswerObserver(result);
    // Counted when the fetch is answered, whether the read succeeded or not. Cached and replayed
    // answers have no Read and don't count, nor does a fetch dropped by a reset.
    if (f.read) ++gFileReads;
    if (result.ok) {
        gFetched = std::move(result.values);
        gLastSuccess = std::chrono::steady_clock::now();
        gStatus = LastFetchStatus::Success;
        if (f.read)
            Log(std::string("remote config: read ") + kFile + " (" + std::to_string(gFetched.size()) +
                " values)");
    } else {
        gStatus = LastFetchStatus::Failure;
        LogAt(result.missing ? LogLevel::Info : LogLevel::Error,
              "remote config: " + result.error + "; the fetch failed");
    }
    if (f.done) f.done();
}

// Runs once a frame (from the main-thread queue) until the fetch is answered.
void Poll(const std::shared_ptr<Fetch>& f) {
    if (f->generation != gGeneration.load()) return; // reset meanwhile: never answered
    if (f->replayed) {
        // A replay is timed by frame number alone; answerAt plays no part, so the answer lands on
        // the frame given by its record.
        if (Time::frame() < f->replayed->first)
            RunOnMainThread([f] { Poll(f); });
        else
            Answer(*f, f->replayed->second);
        return;
    }
    const double now = Time::unscaledNow();
    // The small tolerance absorbs rounding in summed frame times: with an answer due at 0.5, a
    // clock at 0.4999999999 already counts as there instead of slipping one frame.
    if (now + 1e-9 < f->answerAt) {
        RunOnMainThread([f] { Poll(f); });
        return;
    }
    if (!f->read) {
        FetchResult cached;
        cached.ok = true;
        // Copied when the answer is due, not when it was asked for, so a fetch answered in between
        // is reflected here.
        cached.values = gFetched;
        Answer(*f, std::move(cached));
        return;
    }
    std::unique_lock lock(f->read->mutex);
    if (!f->read->done && Engine::Get().virtualClock())
        f->read->doneChanged.wait_for(lock, std::chrono::duration<double>(RemoteConfig::kSlowReadSeconds),
                                      [&] { return f->read->done; });
    if (f->read->done) {
        // The result is taken under the lock, which is then released before Answer, so the
        // observer and `done` never run with the mutex held.
        FetchResult result = std::move(f->read->result);
        lock.unlock();
        Answer(*f, std::move(result));
    } else if (Engine::Get().virtualClock() || now >= f->timeoutAt) {
        // On the virtual clock the wait above has already used up its real seconds, so the fetch
        // fails at this same frame instead of being polled again. The worker may still finish
        // later; it then writes into a Read that nobody looks at.
        lock.unlock();
        Answer(*f, Failed(std::string("reading ") + kFile + " took too long"));
    } else {
        lock.unlock();
        RunOnMainThread([f] { Poll(f); });
    }
}
} // namespace

void CloudPlatform::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // Taken now, not on delivery: a SetDependencyStatus made after this call affects only later
    // checks.
    const DependencyStatus status = gDependencyStatus;
    const int generation = gGeneration.load();
    RunOnMainThread([generation, status, done = std::move(done)] {
        if (generation == gGeneration.load() && done) done(status);
    });
}

void CloudPlatform::SetDependencyStatus(DependencyStatus status) {
    gDependencyStatus = status;
}

bool ConfigValue::TryLong(long long& out) const {
    // is_number_integer holds for signed and unsigned numbers, so only the unsigned ones need the
    // upper check. 9223372036854775807 passes, 9223372036854775808 is refused, and so is 40.0,
    // which is a floating-point number in JSON terms. `out` is left alone on false.
    if (value.is_number_integer() &&
        !(value.is_number_unsigned() &&
          value.get<unsigned long long>() >
              static_cast<unsigned long long>(std::numeric_limits<long long>::max()))) {
        out = value.get<long long>();
        return true;
    }
    return false;
}

std::string ConfigValue::Describe() const {
    // The source is tested, not the value, so a configured JSON null reads "null" and a key found
    // nowhere reads "none".
    return source == Source::Static ? std::string("none") : value.dump();
}

void RemoteConfig::SetDefaults(const std::map<std::string, nlohmann::json>& defaults) {
    gDefaults = defaults;
}

void RemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void()> done) {
    auto f = std::make_shared<Fetch>();
    f->generation = gGeneration.load();
    f->answerAt = Time::unscaledNow() + kAnswerSeconds;
    f->timeoutAt = Time::unscaledNow() + kTimeoutSeconds;
    f->done = std::move(done);
    // With a source set, neither the cache nor the file is consulted. When the source gives
    // nullopt nothing is queued: `done` never runs and the status stays Pending.
    if (gAnswerSource) {
        gStatus = LastFetchStatus::Pending;
        f->replayed = gAnswerSource();
        if (f->replayed) RunOnMainThread([f] { Poll(f); });
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Age is measured in real time on the steady clock, unlike the answer times above. An
    // expiration of 0 always reads the file, because no age is below 0. A cached fetch doesn't go
    // back to Pending; the status keeps its last outcome until the answer.
    const bool cached =
        gLastSuccess && std::chrono::duration<double>(now - *gLastSuccess).count() < cacheExpirationSeconds;
    if (!cached) {
        gStatus = LastFetchStatus::Pending;
        f->read = std::make_shared<Read>();
        // The closure owns a share of the Read and its own copy of the path, worked out here on
        // the calling thread, so it outlives the Fetch without reaching into it. The file is read
        // before the mutex is taken; otherwise Poll would block on the lock for the length of a
        // slow read.
        auto work = [read = f->read, path = Application::dataPath() / kFile] {
            FetchResult result = ReadFile(path);
            std::lock_guard lock(read->mutex);
            read->result = std::move(result);
            read->done = true;
            read->doneChanged.notify_all();
        };
        // Without threads the bounded local file is read here, on the main thread; the answer still
        // comes at its fixed time.
        if constexpr (kThreads)
            std::thread(std::move(work)).detach();
        else
            work();
    }
    RunOnMainThread([f] { Poll(f); });
}

bool RemoteConfig::ParseDocument(std::string_view text, std::map<std::string, nlohmann::json>& values,
                                 std::string& error) {
    // The parser keeps its own stack on the heap; values nested too deep are not even built.
    bool tooDeep = false;
    // The last argument turns syntax errors into a discarded value instead of an exception.
    // Returning false from the callback only drops the element concerned and parsing goes on, so
    // without the flag a document nested too deep could pass as an object with parts missing.
    const auto doc = nlohmann::json::parse(
        text.begin(), text.end(),
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth <= kMaxDepth) return true;
            tooDeep = true;
            return false;
        },
        false);
    if (tooDeep) {
        error = "is nested more than " + std::to_string(kMaxDepth) + " levels deep";
        return false;
    }
    if (doc.is_discarded() || !doc.is_object()) {
        error = "is not a JSON object";
        return false;
    }
    std::map<std::string, nlohmann::json> out;
    for (auto& [key, value] : doc.items())
        out[key] = value;
    values = std::move(out);
    return true;
}

LastFetchStatus RemoteConfig::lastFetchStatus() {
    return gStatus;
}

void RemoteConfig::FetchAndActivateAsync() {
    Activate();
}

bool RemoteConfig::Activate() {
    // Without a successful fetch since the last reset the active values stay as they are.
    // Otherwise they are replaced as a whole: a key gone from the newly fetched values falls back
    // to its default. After a failed fetch this activates the values of the last successful one
    // again.
    if (!gLastSuccess) return false;
    gActive = gFetched;
    return true;
}

ConfigValue RemoteConfig::GetValue(const std::string& key) {
    ConfigValue v;
    // Presence decides, not content: an active value of null still hides the default. A key in
    // neither map returns the initial Static value.
    if (auto it = gActive.find(key); it != gActive.end()) {
        v.source = ConfigValue::Source::Remote;
        v.value = it->second;
    } else if (auto d = gDefaults.find(key); d != gDefaults.end()) {
        v.source = ConfigValue::Source::Default;
        v.value = d->second;
    }
    return v;
}

void RemoteConfig::SetAnswerObserver(std::function<void(const FetchAnswer&)> observer) {
    gAnswerObserver = std::move(observer);
}

void RemoteConfig::SetAnswerSource(AnswerSource source) {
    gAnswerSource = std::move(source);
}

int RemoteConfig::fileReads() {
    return gFileReads;
}

void RemoteConfig::Reset() {
    // Makes the polls and dependency callbacks still in the queue stale, so none of them can fill
    // in the state cleared below.
    ++gGeneration;
    gDefaults.clear();
    gFetched.clear();
    gActive.clear();
    gStatus = LastFetchStatus::Pending;
    gLastSuccess.reset();
    gFileReads = 0;
    gDependencyStatus = DependencyStatus::Available;
}

Event<const std::string&>& Messaging::TokenReceived() {
    // Built on first use, and the same event is returned on each call, so subscribers and a raiser
    // meet on one object.
    static Event<const std::string&> e;
    return e;
}

} // namespace engine
