/*
 * Fetches the interstitial delay and passes it on to the ad manager and the local store. Control
 * runs through callbacks: Start asks for the dependency check, a good answer sets the defaults and
 * starts the fetch, and the end of the fetch leads to FetchComplete, which validates the value
 * before anything is changed. Callbacks that may outlive the object hold a Ref and check it first.
 */
#include "services/RemoteConfigController.h"

#include <cstdint>
#include <limits>

#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Settings.h"
#include "services/AdManager.h"

namespace Quorvex {

void RemoteConfigController::OnCreate() {
    if (!Instance) {
        Instance = this;
        isPrimary_ = true;
        engine::SceneObject::KeepAcrossScenes(object());
    } else {
        engine::SceneObject::Destroy(object());
    }
}

void RemoteConfigController::Start() {
    // A later copy has only asked for its own destruction, so it must not start a second fetch if
    // this hook still runs.
    if (!isPrimary_) return;
    engine::Ref<RemoteConfigController> self = this;
    engine::CloudPlatform::CheckAndFixDependenciesAsync([self](engine::DependencyStatus status) {
        RemoteConfigController* c = self.get();
        if (!c) return;
        c->dependencyStatus = status;
        if (status != engine::DependencyStatus::Available) {
            engine::LogWarning("remote config: the cloud platform is not available");
            return;
        }
        c->InitializeRemoteConfig();
        c->InitializeMessaging();
    });
}

void RemoteConfigController::OnDisable() {
    // The handler captures a bare this, so it has to be removed before the object goes. Zero means
    // not subscribed.
    if (tokenSubscription_) engine::Messaging::TokenReceived().Unsubscribe(tokenSubscription_);
    tokenSubscription_ = 0;
}

void RemoteConfigController::InitializeRemoteConfig() {
    engine::RemoteConfig::SetDefaults({{kDelayKey, 25}});
    FetchDataAsync();
    isRemoteConfigInitialized = true;
}

void RemoteConfigController::FetchDataAsync() {
    engine::Ref<RemoteConfigController> self = this;
    engine::RemoteConfig::FetchAsync(kCacheExpirationSeconds, [self] {
        if (RemoteConfigController* c = self.get()) c->FetchComplete();
    });
}

void RemoteConfigController::FetchComplete() {
    // Built before the delay can change, so both failure messages name the value that stays in
    // force.
    const std::string stays =
        "; the interstitial delay stays " + std::to_string(AdManager::InterstitialDelay) + " s";
    if (engine::RemoteConfig::lastFetchStatus() != engine::LastFetchStatus::Success) {
        engine::Log("remote config: the fetch failed" + stays);
        return;
    }
    engine::RemoteConfig::FetchAndActivateAsync();
    const engine::ConfigValue value = engine::RemoteConfig::GetValue(kDelayKey);
    long long delay = 0;
    // The range is tested on the wide integer before the narrowing cast below. For example,
    // 3000000000 parses as a long long but exceeds 2147483647, so it is logged and ignored.
    if (!value.TryLong(delay) || delay < std::numeric_limits<std::int32_t>::min() ||
        delay > std::numeric_limits<std::int32_t>::max()) {
        engine::LogError(std::string("remote config: ") + kDelayKey + " = " + value.Describe() +
                         " is not a 32-bit whole number; ignored" + stays);
        return;
    }
    AdManager::InterstitialDelay = static_cast<int>(delay);
    // The local key differs from the remote one, kDelayKey.
    engine::Settings::SetInt(keys::kIntAdDelay, static_cast<int>(delay));
    const bool remote = value.source == engine::ConfigValue::Source::Remote;
    engine::Log(std::string("remote config: fetched; ") + kDelayKey + " = " + value.Describe() +
                (remote ? "" : " (the default)") + " applied: the interstitial delay is " +
                std::to_string(delay) + " s");
}

void RemoteConfigController::InitializeMessaging() {
    // A second subscription would overwrite the first id, and OnDisable could then no longer
    // remove the first handler.
    if (tokenSubscription_) return;
    tokenSubscription_ = engine::Messaging::TokenReceived().Subscribe(
        [this](const std::string& token) { OnTokenReceived(token); });
}

void RemoteConfigController::OnTokenReceived(const std::string&) {}

} // namespace Quorvex
