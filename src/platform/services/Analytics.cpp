/*
 * Turns game events into one-line JSON records, appended to analytics.jsonl and mirrored in a
 * bounded tail in memory. The event methods build an object with a kind and hand it to Send, which
 * adds the time and, if the service is running, writes it through AppendLine. One mutex guards the
 * variables below; it is not recursive, so callers must not hold it when they call Send.
 * Initialize opens the gate that Send checks, and EndSession and Reset close it. The impression
 * subscription is separate from that gate and ends only in Reset.
 */
#include "platform/services/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/services/AdMediation.h"
#include "platform/services/ServiceConfig.h"

namespace engine {
namespace {
std::mutex gMutex;
bool gInitialized = false;
// 0 means not subscribed, -1 that a subscribe call is under way, and a positive number is the id
// to give back to Unsubscribe.
int gImpressionSubscription = 0;
int gDropped = 0;
bool gDropLogged = false; // the first drop since the service last stopped has been logged
// The newest records as written to the file, at most Analytics::kKeptRecords of them.
std::deque<std::string> gTail;

bool gWriteFailing = false;

// Appends `text` (one line) whole or not at all: a write the disk cuts short is taken back, so the file
// never holds half a record. A run of failures is logged once. Called under gMutex.
void AppendLine(const std::filesystem::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    std::string why;
    if (fd < 0) {
        why = std::strerror(errno);
    } else {
        struct stat st {};
        // The size before the write is the rollback point. It stays right only while gMutex keeps
        // another thread's line from landing before the truncate, which would cut that line off
        // too. -1 means the size is unknown and nothing can be taken back.
        const off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            // A signal that arrives before any byte is written is no failure, so the same
            // remainder is tried again.
            if (n < 0 && errno == EINTR) continue;
            // Zero counts as a failure too; retrying it could loop without end while the mutex is
            // held.
            if (n <= 0) {
                why = n < 0 ? std::strerror(errno) : "nothing written";
                break;
            }
            done += static_cast<size_t>(n);
        }
        // Example: a 1000-byte file takes 30 bytes of an 80-byte line before the disk fills, so it
        // stands at 1030 and is cut back to 1000. With done at 0 there is nothing to undo.
        if (done < text.size() && done > 0 && (before < 0 || ::ftruncate(fd, before) != 0))
            why += "; a partial line may remain";
        if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
    }
    if (!why.empty()) {
        if (!gWriteFailing)
            LogError("analytics: could not write " + path.string() + " (" + why +
                     "); records are not saved until writing works again");
        gWriteFailing = true;
    } else if (gWriteFailing) {
        gWriteFailing = false;
        Log("analytics: writing " + path.string() + " works again");
    }
}

// Appends the record; drops it with a warning when the service is not running.
void Send(nlohmann::ordered_json record) {
    const std::string kind = record.value("kind", "");
    bool logDrop = false;
    {
        std::lock_guard lock(gMutex);
        if (!gInitialized) {
            ++gDropped;
            // The decision is made under the lock, and the message is logged after its release.
            logDrop = !gDropLogged;
            gDropLogged = true;
        } else {
            // ordered_json keeps insertion order, so time and kind lead the line and the other
            // fields follow as the caller listed them: kind design, event x at time 12.5 becomes t
            // 12.5, kind design, event x.
            nlohmann::ordered_json line = {{"t", Time::now()}, {"kind", kind}};
            for (auto& [k, v] : record.items())
                if (k != "kind") line[k] = v;
            std::string text = line.dump();
            AppendLine(Application::dataPath() / "analytics.jsonl", text + "\n");
            // The record joins the tail even if the write failed, so Events can return one that
            // the file lacks. After 1001 sends the tail holds records 2 to 1001.
            if (gTail.size() == Analytics::kKeptRecords) gTail.pop_front();
            gTail.push_back(std::move(text));
            return;
        }
    }
    // Expected without the player's consent (or before the decision): said once, not per event.
    if (logDrop) Log("analytics: not running; events are dropped until it starts (the first: " + kind + ")");
}
} // namespace

// A value with no case of its own leaves the switch and is recorded as undefined, as in the other
// switches below. These strings are the file's format, so a reader of older records depends on
// them.
const char* Analytics::Name(ProgressionStatus s) {
    switch (s) {
    case ProgressionStatus::Start:
        return "start";
    case ProgressionStatus::Complete:
        return "complete";
    case ProgressionStatus::Fail:
        return "fail";
    }
    return "undefined";
}
// Anything but Source reads as sink, so a third flow would need a branch of its own.
const char* Analytics::Name(ResourceFlow f) {
    return f == ResourceFlow::Source ? "source" : "sink";
}
const char* Analytics::Name(AdAction a) {
    switch (a) {
    case AdAction::Clicked:
        return "clicked";
    case AdAction::Show:
        return "show";
    case AdAction::FailedShow:
        return "failed_show";
    case AdAction::RewardReceived:
        return "reward_received";
    case AdAction::Request:
        return "request";
    case AdAction::Loaded:
        return "loaded";
    }
    return "undefined";
}
const char* Analytics::Name(AdType t) {
    switch (t) {
    case AdType::Video:
        return "video";
    case AdType::RewardedVideo:
        return "rewarded_video";
    case AdType::Playable:
        return "playable";
    case AdType::Interstitial:
        return "interstitial";
    case AdType::OfferWall:
        return "offer_wall";
    case AdType::Banner:
        return "banner";
    }
    return "undefined";
}
const char* Analytics::Name(AdError e) {
    switch (e) {
    case AdError::Undefined:
        return "undefined";
    case AdError::Unknown:
        return "unknown";
    case AdError::Offline:
        return "offline";
    case AdError::NoFill:
        return "no_fill";
    case AdError::InternalError:
        return "internal_error";
    case AdError::InvalidRequest:
        return "invalid_request";
    case AdError::UnableToPrecache:
        return "unable_to_precache";
    }
    // The same text as AdError::Undefined, so a record cannot tell the two apart.
    return "undefined";
}

void Analytics::Initialize() {
    {
        std::lock_guard lock(gMutex);
        if (gInitialized) return;
        // A new session ends the current stretch of drops, so the first drop after the next
        // EndSession is logged again.
        gDropLogged = false;
    }
    const std::string gameKey = ServiceConfig::String("analytics/gameKey");
    const std::string secretKey = ServiceConfig::String("analytics/secretKey");
    // The keys are only checked for presence: a missing one gives a warning and the session still
    // starts.
    if (gameKey.empty() || secretKey.empty())
        LogWarning("analytics: keys missing from the service configuration");
    {
        std::lock_guard lock(gMutex);
        gInitialized = true;
    }
    Log("analytics: session started (build " + Application::version() + ")");
}

bool Analytics::IsInitialized() {
    std::lock_guard lock(gMutex);
    return gInitialized;
}

void Analytics::EndSession() {
    if (!IsInitialized()) return;
    // Must come before the flag is cleared, or Send would drop and count the closing record. The
    // lock is taken after this call because Send takes it itself.
    Send({{"kind", "end_session"}});
    std::lock_guard lock(gMutex);
    gInitialized = false;
}

void Analytics::SubscribeToAdImpressionRevenue() {
    {
        std::lock_guard lock(gMutex);
        if (gImpressionSubscription) return;
        // A second caller sees a non-zero value and returns, so reports are not subscribed to
        // twice although the mutex is released during Subscribe.
        gImpressionSubscription = -1; // reserved while subscribing
    }
    // Reports go through Send like other events, so those arriving while the service is stopped
    // are dropped and counted.
    const int id = AdMediation::OnAdRevenuePaid().Subscribe([](const AdImpression& imp) {
        Send({{"kind", "impression"},
              {"network", imp.networkName},
              {"ad_unit", imp.adUnitId},
              {"placement", imp.placement},
              {"format", imp.adFormat},
              {"revenue", imp.revenue}});
    });
    std::lock_guard lock(gMutex);
    gImpressionSubscription = id;
}

// The value becomes a record of its own; later records do not repeat it.
void Analytics::SetCustomDimension01(const std::string& value) {
    Send({{"kind", "custom_dimension"}, {"slot", "01"}, {"value", value}});
}

void Analytics::NewProgressionEvent(ProgressionStatus status, const std::string& progression01) {
    Send({{"kind", "progression"}, {"status", Name(status)}, {"name", progression01}});
}

// The amount is widened from float to double for JSON, so 0.1f is written as 0.10000000149011612;
// compare amounts with a tolerance.
void Analytics::NewResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                 const std::string& itemType, const std::string& itemId) {
    Send({{"kind", "resource"},
          {"flow", Name(flow)},
          {"currency", currency},
          {"amount", amount},
          {"item_type", itemType},
          {"item_id", itemId}});
}

void Analytics::NewDesignEvent(const std::string& eventName) {
    Send({{"kind", "design"}, {"event", eventName}});
}

void Analytics::NewAdEvent(AdAction action, AdType type, const std::string& network,
                           const std::string& placement) {
    Send({{"kind", "ad"},
          {"action", Name(action)},
          {"type", Name(type)},
          {"network", network},
          {"placement", placement}});
}

// This overload always writes an error field, even for AdError::Undefined, while the shorter one
// leaves the field out.
void Analytics::NewAdEvent(AdAction action, AdType type, const std::string& network,
                           const std::string& placement, AdError error) {
    Send({{"kind", "ad"},
          {"action", Name(action)},
          {"type", Name(type)},
          {"network", network},
          {"placement", placement},
          {"error", Name(error)}});
}

std::vector<nlohmann::ordered_json> Analytics::Events() {
    std::deque<std::string> tail;
    {
        std::lock_guard lock(gMutex);
        // Copied under the lock and parsed outside it, so parsing up to 1000 records does not hold
        // up senders.
        tail = gTail;
    }
    std::vector<nlohmann::ordered_json> out;
    out.reserve(tail.size());
    for (const std::string& text : tail)
        out.push_back(nlohmann::ordered_json::parse(text));
    return out;
}

int Analytics::DroppedCount() {
    std::lock_guard lock(gMutex);
    return gDropped;
}

void Analytics::Reset() {
    int subscription;
    {
        std::lock_guard lock(gMutex);
        gInitialized = false;
        gTail.clear();
        gDropped = 0;
        gDropLogged = false;
        subscription = gImpressionSubscription;
        gImpressionSubscription = 0;
    }
    // Runs after the lock is released, and only for a real id: both 0 and the -1 reservation are
    // skipped.
    if (subscription > 0) AdMediation::OnAdRevenuePaid().Unsubscribe(subscription);
}

} // namespace engine
