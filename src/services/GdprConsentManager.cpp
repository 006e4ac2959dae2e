/*
 * Keeps the player's consent decision in two places: the settings store, and the in-memory record
 * GdprConsentInfo that the windows edit and the consent event carries. Without a stored decision,
 * Start waits for the mediation service, and InitializeConsent then records an answer at once,
 * opens the first window, or leaves the question for the next start. An accept writes the record
 * to the store, closes the windows and raises the event, in that order. With a decision already
 * stored, Start loads the record and raises no event, so listeners must read the stored consents
 * themselves.
 */
#include "services/GdprConsentManager.h"

#include "game/SettingsKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/storage/Settings.h"
#include "services/ConsentSettingUI.h"

namespace Quorvex {
// ---- the stored record ----

bool GdprConsentManager::HasConsentVerified() {
    // The presence of the key is the test, not its value.
    return engine::Settings::HasKey(keys::kConsentVerified);
}
ConsentState GdprConsentManager::GetConsentState() {
    return static_cast<ConsentState>(engine::Settings::GetInt(keys::kConsentState, 0));
}
bool GdprConsentManager::HasAnalyticsConsent() {
    return engine::Settings::GetInt(keys::kHasAnalyticsConsent, 0) != 0;
}
bool GdprConsentManager::HasAdvertisementConsent() {
    return engine::Settings::GetInt(keys::kHasAdvertisementConsent, 0) != 0;
}

// Without a decision both consents read as refused, unlike a default ConsentInfo, which has both
// given. A verified store holding analytics 1 and advertising 0 gives true, true, false after the
// state. With consent handling off, the stored consents are ignored and both count as given.
ConsentInfo GdprConsentManager::GetConsentInfo() {
    if (!enableGDPRConsent) return ConsentInfo(GetConsentState(), true, true, true);
    if (HasConsentVerified())
        return ConsentInfo(GetConsentState(), true, HasAnalyticsConsent(), HasAdvertisementConsent());
    return ConsentInfo(GetConsentState(), false, false, false);
}

void GdprConsentManager::ToggleAnalyticsConsent() {
    GdprConsentInfo.AnalyticsConsentGiven = !GdprConsentInfo.AnalyticsConsentGiven;
}
void GdprConsentManager::ToggleAdvertiseConsent() {
    GdprConsentInfo.AdvertiseConsentGiven = !GdprConsentInfo.AdvertiseConsentGiven;
}

void GdprConsentManager::SaveConsentStatus() {
    // An Unknown state leaves the verified key unwritten, so HasConsentVerified stays false and
    // the next start asks again. State Applies with analytics off and advertising on stores
    // verified 1, state 1, analytics 0, advertising 1. The record's own ConsentVerified flag is
    // not consulted.
    if (GdprConsentInfo.ConsentState != ConsentState::Unknown)
        engine::Settings::SetInt(keys::kConsentVerified, 1);
    engine::Settings::SetInt(keys::kConsentState, static_cast<int>(GdprConsentInfo.ConsentState));
    engine::Settings::SetInt(keys::kHasAnalyticsConsent, GdprConsentInfo.AnalyticsConsentGiven ? 1 : 0);
    engine::Settings::SetInt(keys::kHasAdvertisementConsent, GdprConsentInfo.AdvertiseConsentGiven ? 1 : 0);
}

void GdprConsentManager::InvokeConsentVerificationEvent() {
    if (OnGdprConsentVerified.Count() > 0) OnGdprConsentVerified.Raise(GdprConsentInfo);
}

// ---- lifecycle ----

void GdprConsentManager::OnCreate() {
    if (!Instance) {
        Instance = this;
        isPrimary_ = true;
        engine::SceneObject::KeepAcrossScenes(object());
        GdprConsentInfo = GetConsentInfo();
        return;
    }
    // A later copy never sets isPrimary_, so its Start does nothing and only the first manager
    // listens for the mediation service.
    engine::SceneObject::Destroy(object());
    // While the live manager's windows are open the record holds the player's pending answer (the
    // first window stays up across levels until it is answered); refreshing it from the store then
    // would record the store's "no decision" state at the accept.
    if (!Instance->IsOpen()) GdprConsentInfo = GetConsentInfo();
}

void GdprConsentManager::Start() {
    if (!isPrimary_) return;
    if (!HasConsentVerified()) {
        // The ad manager initialises the service about a second from now.
        if (!initializedSubscription_)
            initializedSubscription_ = engine::AdMediation::OnSdkInitialized().Subscribe(
                [this](const engine::SdkConfiguration& c) { InitializeConsent(c); });
        return;
    }
    GdprConsentInfo = ConsentInfo(GetConsentState(), true, HasAnalyticsConsent(), HasAdvertisementConsent());
}

void GdprConsentManager::OnDestroy() {
    // The handler captures `this`, so it has to be removed before the object goes.
    if (initializedSubscription_)
        engine::AdMediation::OnSdkInitialized().Unsubscribe(initializedSubscription_);
    initializedSubscription_ = 0;
}

// ---- the first decision ----

void GdprConsentManager::InitializeConsent(const engine::SdkConfiguration& configuration) {
    // A decision may have been accepted between Start and this event, and it must not be
    // overwritten.
    if (HasConsentVerified()) return;
    if (!enableGDPRConsent) {
        // Listeners receive both consents as given, but the state is Unknown, so no verified key
        // is written and this branch runs again at the next start.
        GdprConsentInfo = ConsentInfo(ConsentState::Unknown, false, true, true);
        SaveConsentStatus();
        InvokeConsentVerificationEvent();
        return;
    }
    engine::ConsentDialogState state = configuration.consentDialogState;
    // A debug build opens the first window whatever the service reports, even for a value the
    // switch does not know.
    if (engine::Application::isDebugBuild()) state = engine::ConsentDialogState::Applies;
    switch (state) {
    case engine::ConsentDialogState::Unknown:
        // On a first run the two stored consents default to 0, so listeners are told that both are
        // refused.
        GdprConsentInfo = ConsentInfo(ConsentState::Unknown, HasConsentVerified(), HasAnalyticsConsent(),
                                      HasAdvertisementConsent());
        SaveConsentStatus();
        InvokeConsentVerificationEvent();
        break;
    case engine::ConsentDialogState::Applies:
        // Both switches begin on. Nothing is stored or raised until the player accepts.
        GdprConsentInfo = ConsentInfo(ConsentState::Applies, HasConsentVerified(), true, true);
        VerifyGdprConsent();
        break;
    case engine::ConsentDialogState::DoesNotApply:
        // This state is not Unknown, so saving also writes the verified key and later starts skip
        // the question.
        GdprConsentInfo = ConsentInfo(ConsentState::DoesNotApply, true, true, true);
        SaveConsentStatus();
        InvokeConsentVerificationEvent();
        break;
    default:
        // Nothing is recorded: the question is asked again at the next start.
        engine::LogError("consent: the mediation service reported an unknown consent-dialog state " +
                         std::to_string(static_cast<int>(state)) + "; no decision recorded");
        break;
    }
}

void GdprConsentManager::VerifyGdprConsent() {
    Show(consentUIRoot, true);
    Show(consentWindow, true);
}

// ---- the consent windows' operations ----

void GdprConsentManager::OnConsentAccepted() {
    // With either consent off, the accept only opens the alert window. The store is untouched and
    // no event is raised until OnConsentAcceptedWithLimitation runs.
    if (!GdprConsentInfo.AnalyticsConsentGiven || !GdprConsentInfo.AdvertiseConsentGiven) {
        Show(consentFixAlertWindow, true);
        return;
    }
    OnConsentAcceptedWithLimitation();
}

void GdprConsentManager::OnConsentAcceptedWithLimitation() {
    // The flag is set first so that the event carries it, and the store is written before the
    // event so that listeners reading the settings see the new decision.
    GdprConsentInfo.ConsentVerified = true;
    SaveConsentStatus();
    HideWindows();
    CheckFixConsentBanner();
    InvokeConsentVerificationEvent();
}

void GdprConsentManager::CheckFixConsentBanner() {
    if (GdprConsentInfo.ConsentState == ConsentState::Applies && showFixConsentBanner) {
        if (!GdprConsentInfo.AnalyticsConsentGiven || !GdprConsentInfo.AdvertiseConsentGiven)
            Show(consentFixBanner, true);
    } else if (Shown(consentFixAlertWindow)) {
        Show(consentFixAlertWindow, false);
    }
}

void GdprConsentManager::ShowFixConsentAlert() {
    Show(consentFixAlertWindow, true);
}

void GdprConsentManager::HideConsentAlerBanner() {
    if (Shown(consentFixBanner)) Show(consentFixBanner, false);
}

void GdprConsentManager::OpenConsentSettings() {
    // The window is activated before its buttons are switched, so OnEnable has normally redrawn
    // the toggles by then.
    Show(consentUIRoot, true);
    Show(consentSettingWindow, true);
    if (consentSettingWindow)
        if (auto* ui = consentSettingWindow->GetComponent<GDPR::ConsentSettingUI>())
            ui->OpenConsentSettingsExplicitly();
}

bool GdprConsentManager::IsOpen() const {
    return consentUIRoot && consentUIRoot->IsActive();
}

// Without a stored decision the record is kept as it stands. Reloading it would replace a pending
// Applies state with Unknown, and a later accept would then not count as a decision.
void GdprConsentManager::Close() {
    HideWindows();
    // Toggles pressed since the last accept are forgotten with the window.
    if (HasConsentVerified()) GdprConsentInfo = GetConsentInfo();
}

void GdprConsentManager::HideWindows() {
    Show(consentUIRoot, false);
    // The next opening shows only the window it asks for.
    for (auto* w : {&consentWindow, &consentExplainWindow, &consentSettingWindow, &consentFixAlertWindow})
        Show(*w, false);
}

void GdprConsentManager::Show(const engine::Ref<engine::SceneObject>& o, bool shown) {
    // An unset window reference is skipped, so callers need no check of their own.
    if (engine::SceneObject* so = o.get()) so->SetActive(shown);
}

bool GdprConsentManager::Shown(const engine::Ref<engine::SceneObject>& o) {
    engine::SceneObject* so = o.get();
    return so && so->IsActiveSelf();
}

} // namespace Quorvex
