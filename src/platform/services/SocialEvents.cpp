/*
 * Keeps the initialised flag and a count of activation reports, both in atomics. Init doesn't set
 * the flag itself but queues a completion on the main thread; until that has run, ActivateApp
 * drops its reports.
 */
#include "platform/services/SocialEvents.h"

#include <atomic>

#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/services/ServiceConfig.h"

namespace engine {
namespace {
std::atomic<bool> gInitialized{false};
std::atomic<int> gActivations{0};
std::atomic<int> gGeneration{0};
} // namespace

bool SocialEvents::IsInitialized() {
    return gInitialized.load();
}

void SocialEvents::Init(std::function<void()> onInitComplete, const std::function<void(bool)>& onHideGame) {
    (void)onHideGame;
    const int generation = gGeneration.load();
    // A missing app id is only warned about, and initialisation still completes. Once initialised,
    // the configuration is not looked up again.
    if (!gInitialized.load() && ServiceConfig::String("social/appId").empty())
        LogWarning("social events: no app id in the service configuration");
    RunOnMainThread([generation, done = std::move(onInitComplete)] {
        if (generation != gGeneration.load()) return; // reset meanwhile
        // Two Init calls made before the first completes queue two completions: both callbacks
        // run, but only the first logs.
        if (!gInitialized.exchange(true)) Log("social events: initialised");
        if (done) done();
    });
}

void SocialEvents::ActivateApp() {
    if (!gInitialized.load()) {
        LogWarning("social events: activate-app report before initialisation dropped");
        return;
    }
    ++gActivations;
    Log("social events: activate app");
}

int SocialEvents::activateAppCount() {
    return gActivations.load();
}

void SocialEvents::Reset() {
    ++gGeneration;
    gInitialized = false;
    gActivations = 0;
}

} // namespace engine
