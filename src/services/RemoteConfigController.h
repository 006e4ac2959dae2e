#pragma once
// RemoteConfigController: reads the interstitial delay from the remote configuration and hands it to
// AdManager. Before its first frame it asks the cloud platform to check its dependencies; when they are
// available it sets the default "int_ad_delay_android" = 25, fetches with a one-hour cache and, on a
// successful fetch (FetchComplete, on the main thread), sets AdManager::InterstitialDelay and stores the
// value under "int_ad_delay", so the next launch starts with it before any fetch. A value that is not a
// whole number or lies outside the 32-bit range is logged and ignored (the delay and the store keep
// what they had). Every fetch logs its result and the delay it leaves. It also subscribes to the
// push-messaging token event, whose handler does nothing.
//
// One live instance, created with the first scene, survives scene loads; a later copy destroys its own
// object on creation.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/services/RemoteConfig.h"

namespace Quorvex {

class RemoteConfigController : public engine::Component {
public:
    static inline engine::Ref<RemoteConfigController> Instance;
    static constexpr const char* kDelayKey = "int_ad_delay_android";
    static constexpr double kCacheExpirationSeconds = 3600;

    // The cloud platform's dependency status, as last reported.
    engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;
    // Remote configuration has been set up (defaults given, first fetch asked for).
    bool isRemoteConfigInitialized = false;

    void InitializeRemoteConfig();
    void FetchDataAsync();
    void FetchComplete();
    void InitializeMessaging();
    void OnTokenReceived(const std::string& token);

    void OnCreate() override;
    void Start() override;
    void OnDisable() override;

private:
    bool isPrimary_ = false;
    int tokenSubscription_ = 0;
};

} // namespace Quorvex
