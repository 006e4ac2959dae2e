#pragma once
// The cloud platform: its dependency check, remote configuration and push messaging.
//
// The local implementation:
// - the dependency check reports Available (or what a test set) through the main-thread queue;
// - remote configuration reads `remote_config.json` in the data folder (a JSON object of key -> value)
//   on a worker thread. Only a regular file of at most kMaxFileBytes is read (a FIFO, a device, a
//   folder or a larger file is not), and a document nested deeper than kMaxDepth is refused without
//   being built; anything else that is not a JSON object is a failed fetch too, logged once (a missing
//   file as information, the rest as errors). Values keep their JSON type; a reader that wants another
//   type gets told so (ConfigValue::TryLong). A fetch within the cache expiration of the last
//   successful one is answered from that fetch without reading the file;
// - every fetch is answered on the main thread kAnswerSeconds of unscaled game time after it was asked
//   for, so a run on the virtual clock (headless, tests) takes the remote value at the same frame on
//   every machine: there the main thread waits for a read that is not done by then (at most
//   kSlowReadSeconds, then the fetch has failed). On the real clock an unfinished read is answered
//   when it finishes, or fails after kTimeoutSeconds. Quitting never waits for a read: the worker
//   touches nothing but its own record, which a reset or the program's end simply lets go of;
// - push messaging has a token event that nothing raises here.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Event.h"

namespace engine {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther
};

class CloudPlatform {
public:
    // Checks (and would repair) the platform's dependencies; `done` runs later on the main thread.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // What the local check reports (tests); Available after Reset.
    static void SetDependencyStatus(DependencyStatus status);
};

enum class LastFetchStatus { Success, Failure, Pending };

// One configuration value: the active remote value, else the default, else none (static).
// NOLINTNEXTLINE(bugprone-exception-escape): clang-tidy 14 misreads nlohmann::json's member defaults.
struct ConfigValue {
    enum class Source { Static, Default, Remote };
    Source source = Source::Static;
    nlohmann::json value; // null for Static
    // The value as a 64-bit integer: true only for a JSON integer that fits.
    bool TryLong(long long& out) const;
    // A short description for log lines ("40", "\"forty\"", "none").
    std::string Describe() const;
};

// The answer to one fetch, as the main thread receives it.
struct FetchAnswer {
    bool ok = false;
    bool missing = false; // failed because there is no file (logged as information)
    std::string error;
    std::map<std::string, nlohmann::json> values;
};

class RemoteConfig {
public:
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr int kMaxDepth = 32; // objects and arrays inside the top-level object
    static constexpr double kAnswerSeconds = 0.5;
    static constexpr double kSlowReadSeconds = 2.0; // real seconds
    static constexpr double kTimeoutSeconds = 10.0;

    // Reads a remote configuration document into `values`: a JSON object, nested at most kMaxDepth
    // deep. False with `error` set (and `values` untouched) otherwise. Any thread.
    static bool ParseDocument(std::string_view text, std::map<std::string, nlohmann::json>& values,
                              std::string& error);
    static void SetDefaults(const std::map<std::string, nlohmann::json>& defaults);
    // Fetches the remote values, keeping them apart from the active ones; `done` runs on the main
    // thread when the fetch has finished, whatever its outcome (see lastFetchStatus()).
    static void FetchAsync(double cacheExpirationSeconds, std::function<void()> done);
    static LastFetchStatus lastFetchStatus();
    // Makes the last fetched values the active ones. The local service activates at once (the
    // re-fetch it would start is answered from the fetch just made), so a read right after it sees
    // the new values.
    static void FetchAndActivateAsync();
    static bool Activate();
    static ConfigValue GetValue(const std::string& key);
    // A recording sees every answer as it is handed to the main thread (Time::frame() is its frame).
    static void SetAnswerObserver(std::function<void(const FetchAnswer&)> observer);
    // A replay answers every fetch from its record, reading no file: the source gives the answer and
    // the frame it is due at (nullopt: the fetch is never answered). nullptr: the file is read.
    using AnswerSource = std::function<std::optional<std::pair<long long, FetchAnswer>>()>;
    static void SetAnswerSource(AnswerSource source);
    // Fetches that read the file (tests).
    static int fileReads();
    // Lets go of a fetch in progress (it is never answered), forgets defaults, values, cache and status
    // (tests, restarts).
    static void Reset();
};

class Messaging {
public:
    // (registration token)
    static Event<const std::string&>& TokenReceived();
};

} // namespace engine
