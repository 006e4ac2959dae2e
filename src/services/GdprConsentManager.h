#pragma once
// GdprConsentManager: settles the player's data-protection consent before analytics, advertising and
// attribution use personal data, and announces every recorded decision through OnGdprConsentVerified.
//
// Stored keys: "consentVerified" (int 1; only its existence counts: a decision with a state other
// than Unknown), "consentState" (ConsentState, default 0), "hasAnalyticsConsent" and
// "hasAdvertisementConsent" (int 0/1, default 0).
//
// First start (no "consentVerified"): the manager waits for the ad mediation service's initialised
// event, whose consent-dialog state says whether consent rules apply (a debug build always asks):
//   - Applies: the first consent window is shown; nothing is stored until an accept.
//   - DoesNotApply: both consents are granted and stored at once, and the event is raised.
//   - Unknown: state 0 and both consents refused are stored without "consentVerified" (so the next
//     start asks again), and the event is raised.
// Later starts only load the stored record; only the accept operations raise the event again.
//
// One live instance, created with the first scene, survives scene loads; a later copy destroys its own
// object on creation and, like the first, refreshes GdprConsentInfo from the store, unless the live
// manager's windows are open (the record then holds the answer the player is giving). The consent
// windows are scene objects set by the scene (see content/ConsentWindows.h).
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/services/AdMediation.h"
#include "services/ConsentInfo.h"

namespace Quorvex {

class GdprConsentManager : public engine::Component {
public:
    static inline engine::Ref<GdprConsentManager> Instance;
    // Raised with GdprConsentInfo after every recorded decision. Subscribing and unsubscribing replace
    // the handler list atomically; a raise calls the handlers present when it begins.
    static inline engine::Event<const ConsentInfo&> OnGdprConsentVerified;
    // The current record; a default record until the manager is created. Between a toggle press and
    // the next accept it differs from the store.
    static inline ConsentInfo GdprConsentInfo{};
    static constexpr bool enableGDPRConsent = true;
    static constexpr bool showFixConsentBanner = false;

    // The consent windows (scene data): the root of them all, the first window, the explanation, the
    // settings window (with a ConsentSettingUI), the alert asking for both consents, the reminder banner.
    // Only the first game scene's manager, the one that lives on, has them: each may be missing, and
    // the manager then records decisions without showing anything (the service tests build it so).
    engine::Ref<engine::SceneObject> consentUIRoot;
    engine::Ref<engine::SceneObject> consentWindow;
    engine::Ref<engine::SceneObject> consentExplainWindow;
    engine::Ref<engine::SceneObject> consentSettingWindow;
    engine::Ref<engine::SceneObject> consentFixAlertWindow;
    engine::Ref<engine::SceneObject> consentFixBanner;

    static bool HasConsentVerified();
    static ConsentState GetConsentState();
    static bool HasAnalyticsConsent();
    static bool HasAdvertisementConsent();
    // A new record built from the store: (stored state, verified, stored consents) once a decision is
    // stored, (stored state, not verified, false, false) before.
    static ConsentInfo GetConsentInfo();
    static bool ConsentVerificationEnabled() { return enableGDPRConsent; }

    // The mediation service has initialised: records or asks for the first decision (see above). A
    // consent-dialog state outside the three known ones is logged as an error and records nothing.
    void InitializeConsent(const engine::SdkConfiguration& configuration);
    // Shows the first consent window.
    void VerifyGdprConsent();

    // Bound to the consent windows' buttons. OnConsentAccepted records the decision when both consents
    // are on and shows the fix alert otherwise; OnConsentAcceptedWithLimitation records whatever the
    // toggles say. Both hide the windows and raise the event.
    void OnConsentAccepted();
    void OnConsentAcceptedWithLimitation();
    void ShowFixConsentAlert();
    // From the game's settings (ManageDataButton): the settings window, with a close button.
    void OpenConsentSettings();
    void HideConsentAlerBanner();

    // Any consent window on screen, and a way to close them by code (the Esc key, the settings
    // window's close button): the windows are hidden and nothing is recorded (toggles pressed since
    // the last accept are undone); a first start without a decision asks again at the next start.
    bool IsOpen() const;
    void Close();

    // Flip the matching flag of GdprConsentInfo in memory only.
    static void ToggleAnalyticsConsent();
    static void ToggleAdvertiseConsent();
    // Writes GdprConsentInfo to the store ("consentVerified" only for a state other than Unknown).
    static void SaveConsentStatus();
    // Raises OnGdprConsentVerified with GdprConsentInfo.
    static void InvokeConsentVerificationEvent();

    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;

private:
    void CheckFixConsentBanner();
    // Hides the root and every window under it (not the reminder banner).
    void HideWindows();
    static void Show(const engine::Ref<engine::SceneObject>& o, bool shown);
    static bool Shown(const engine::Ref<engine::SceneObject>& o);

    bool isPrimary_ = false;
    int initializedSubscription_ = 0;
};

} // namespace Quorvex
