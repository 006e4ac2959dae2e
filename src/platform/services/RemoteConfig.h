#pragma once
// The cloud platform: its dependency check, remote configuration and push messaging.
//
// The local implementation:
// - the dependency check reports Available (or what a test set) through the main-thread queue;
// - remote configuration reads `remote_config.json` in the data folder (a JSON object of key -> value)
//   on a worker thread and hands the completion back through the main-thread queue. A missing or
//   unreadable file, or one that is not a JSON object, is a failed fetch (logged). Values keep their
//   JSON type; a reader that wants another type gets told so (ConfigValue::TryLong). A fetch within the
//   cache expiration of the last successful one is answered from that fetch without reading the file;
// - push messaging has a token event that nothing raises here.
#include <functional>
#include <map>
#include <optional>
#include <string>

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

class RemoteConfig {
public:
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
    // Fetches that read the file (tests).
    static int fileReads();
    // Waits for a fetch in progress, forgets defaults, values, cache and status (tests, restarts).
    static void Reset();
};

class Messaging {
public:
    // (registration token)
    static Event<const std::string&>& TokenReceived();
};

} // namespace engine
