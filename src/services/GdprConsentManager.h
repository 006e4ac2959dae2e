#pragma once
// GdprConsentManager: the player's data-protection consent, as stored in the settings store, and the
// static event that announces each recorded decision.
//
// Stored keys: "consentVerified" (int 1; only its existence counts), "consentState" (ConsentState,
// default 0), "hasAnalyticsConsent" and "hasAdvertisementConsent" (int 0/1, default 0).
//
// One live instance, created with the first scene, survives scene loads; a later copy destroys its own
// object on creation (and, like the first, refreshes GdprConsentInfo from the store). This is the
// store-reading core; the consent windows and the first-start question come with the consent screens.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "services/ConsentInfo.h"

namespace Quorvex {

class GdprConsentManager : public engine::Component {
public:
    static inline engine::Ref<GdprConsentManager> Instance;
    // Raised with GdprConsentInfo after every recorded decision. Subscribing and unsubscribing replace
    // the handler list atomically; a raise calls the handlers present when it begins.
    static inline engine::Event<const ConsentInfo&> OnGdprConsentVerified;
    // The current record; a default record until the manager is created.
    static inline ConsentInfo GdprConsentInfo{};
    static constexpr bool enableGDPRConsent = true;
    static constexpr bool showFixConsentBanner = false;

    static bool HasConsentVerified();
    static ConsentState GetConsentState();
    static bool HasAnalyticsConsent();
    static bool HasAdvertisementConsent();
    // A new record built from the store (see the stored keys above).
    static ConsentInfo GetConsentInfo();
    static bool ConsentVerificationEnabled() { return enableGDPRConsent; }

    // Flip the matching flag of GdprConsentInfo in memory only.
    static void ToggleAnalyticsConsent();
    static void ToggleAdvertiseConsent();
    // Writes GdprConsentInfo to the store ("consentVerified" only for a state other than Unknown).
    static void SaveConsentStatus();
    // Raises OnGdprConsentVerified with GdprConsentInfo.
    static void InvokeConsentVerificationEvent();

    void OnCreate() override;
    void Start() override;

private:
    bool isPrimary_ = false;
};

} // namespace Quorvex
