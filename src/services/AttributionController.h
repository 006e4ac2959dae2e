#pragma once
// AttributionController: starts the install-attribution service once the player has granted both
// analytics and advertising consent, in the sandbox environment in a debug build and in the configured
// environment otherwise; the only place that configures that service. Once started it stays started:
// a later withdrawal of consent does not stop it.
//
// One live instance, created with the first scene, survives scene loads; a later copy destroys its own
// object on creation. Before the first frame the instance starts the service if both consents are
// stored as granted; on each consent event it starts it if the event carries both consents and it has
// not been started yet.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "services/ConsentInfo.h"

class AttributionController : public engine::Component {
public:
    enum class Environment { Sandbox, Production };

    // The live instance.
    static inline engine::Ref<AttributionController> Instace;

    // App tokens (configuration, set in the scene); only the first one is used on this platform.
    std::string appTokenAndroid;
    std::string appTokenIOS;
    // The environment of a release build.
    Environment attributionEnvironment = Environment::Production;

    static inline bool sdkInitialized = false;
    static inline bool isDebugBuild = false;

    void OnOnGdprConsentVerified(Quorvex::ConsentInfo consentInfo);
    // Configures and starts the service (see Attribution.h for the local one).
    void InitAttribution();
    // Hands a push-messaging device token to the service. Nothing in the game calls it.
    static void SetMessagingToken(const std::string& token);
    static bool IsEditor() { return false; }

    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    int consentSubscription_ = 0;
    bool isPrimary_ = false;
};
