/*
 * Moves configuration values through stages: a worker thread reads the file, a main-thread
 * callback stores the result as fetched, and Activate copies that to the active set. GetValue
 * looks in the active set first and then in the defaults, so a fetch changes no reads until it is
 * activated. The maps are touched on the main thread only and have no lock; the worker passes its
 * result over by value. Completions carry the generation of their request and do nothing once
 * Reset has raised it.
 */
#include "platform/services/RemoteConfig.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"

namespace engine {
namespace {
constexpr const char* kFile = "remote_config.json";

DependencyStatus gDependencyStatus = DependencyStatus::Available;

struct FetchResult {
    bool ok = false;
    std::map<std::string, nlohmann::json> values;
};

// Main-thread state.
std::map<std::string, nlohmann::json> gDefaults, gFetched, gActive;
LastFetchStatus gStatus = LastFetchStatus::Pending;
// Empty until a fetch succeeds. It gates Activate and measures the cache age; a failed fetch
// leaves it alone.
std::optional<std::chrono::steady_clock::time_point> gLastSuccess;
int gFileReads = 0;
std::atomic<int> gGeneration{0};

// The worker of the fetch in progress; joined before the next one starts and at exit.
struct Worker {
    std::mutex mutex;
    std::thread thread;
    void Join() {
        std::lock_guard lock(mutex);
        if (thread.joinable()) thread.join();
    }
    // Destroying a std::thread that is still joinable would terminate the program.
    ~Worker() { Join(); }
} gWorker;

// Runs on the worker thread and works on its own result, without touching the shared maps.
FetchResult ReadFile(const std::filesystem::path& path) {
    FetchResult r;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log("remote config: no " + path.string() + "; the fetch failed");
        return r;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false argument turns exceptions off, so bad JSON comes back as a discarded value.
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LogError("remote config: " + path.string() + " is not a JSON object; the fetch failed");
        return r;
    }
    for (auto& [key, value] : doc.items())
        r.values[key] = value;
    r.ok = true;
    return r;
}
} // namespace

void CloudPlatform::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // Captured now, so a SetDependencyStatus made before the callback runs does not alter this
    // answer.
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
    // The library also counts unsigned numbers as integers. 9223372036854775808, one above the
    // signed maximum, is refused here instead of wrapping to a negative number. The text "40" and
    // the float 40.0 are refused too, and `out` then stays untouched.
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
    // A static value holds null, which dump would print as "null", just like a null that was
    // really configured.
    return source == Source::Static ? std::string("none") : value.dump();
}

void RemoteConfig::SetDefaults(const std::map<std::string, nlohmann::json>& defaults) {
    gDefaults = defaults;
}

void RemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void()> done) {
    const int generation = gGeneration.load();
    const auto now = std::chrono::steady_clock::now();
    // With an expiration of 3600, a success 600 seconds ago answers the call. An expiration of 0
    // reads the file again, since the age is never below 0. The steady clock keeps changes of the
    // system time out of this.
    if (gLastSuccess && std::chrono::duration<double>(now - *gLastSuccess).count() < cacheExpirationSeconds) {
        RunOnMainThread([generation, done = std::move(done)] {
            if (generation != gGeneration.load()) return;
            gStatus = LastFetchStatus::Success;
            if (done) done();
        });
        return;
    }
    gStatus = LastFetchStatus::Pending;
    // Blocks until the previous read has ended, because assigning to a joinable std::thread
    // terminates the program. Join takes the same non-recursive mutex, so the lock below must come
    // after it.
    gWorker.Join();
    std::lock_guard lock(gWorker.mutex);
    gWorker.thread =
        std::thread([generation, path = Application::dataPath() / kFile, done = std::move(done)] {
            FetchResult result = ReadFile(path);
            RunOnMainThread([generation, result = std::move(result), done] {
                if (generation != gGeneration.load()) return;
                ++gFileReads;
                if (result.ok) {
                    // Replaced only on success, so a failed fetch leaves the earlier values
                    // available to Activate.
                    gFetched = result.values;
                    gLastSuccess = std::chrono::steady_clock::now();
                    gStatus = LastFetchStatus::Success;
                } else {
                    gStatus = LastFetchStatus::Failure;
                }
                if (done) done();
            });
        });
}

LastFetchStatus RemoteConfig::lastFetchStatus() {
    return gStatus;
}

void RemoteConfig::FetchAndActivateAsync() {
    Activate();
}

bool RemoteConfig::Activate() {
    if (!gLastSuccess) return false;
    // The whole set is replaced: a key absent from the latest fetch falls back to its default.
    gActive = gFetched;
    return true;
}

ConfigValue RemoteConfig::GetValue(const std::string& key) {
    ConfigValue v;
    // Presence decides, not content, so an active null still hides the default.
    if (auto it = gActive.find(key); it != gActive.end()) {
        v.source = ConfigValue::Source::Remote;
        v.value = it->second;
    } else if (auto d = gDefaults.find(key); d != gDefaults.end()) {
        v.source = ConfigValue::Source::Default;
        v.value = d->second;
    }
    return v;
}

int RemoteConfig::fileReads() {
    return gFileReads;
}

void RemoteConfig::Reset() {
    gWorker.Join();
    // The joined worker has already queued its completion; the new generation makes that callback
    // do nothing when it runs.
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
    static Event<const std::string&> e;
    return e;
}

} // namespace engine
