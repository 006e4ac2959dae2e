#include "services/GdprConsentManager.h"

#include "platform/engine/SceneObject.h"
#include "platform/storage/Settings.h"

namespace Quorvex {
namespace {
constexpr const char* kVerified = "consentVerified";
constexpr const char* kState = "consentState";
constexpr const char* kAnalytics = "hasAnalyticsConsent";
constexpr const char* kAdvertisement = "hasAdvertisementConsent";
} // namespace

bool GdprConsentManager::HasConsentVerified() {
    return engine::Settings::HasKey(kVerified);
}
ConsentState GdprConsentManager::GetConsentState() {
    return static_cast<ConsentState>(engine::Settings::GetInt(kState, 0));
}
bool GdprConsentManager::HasAnalyticsConsent() {
    return engine::Settings::GetInt(kAnalytics, 0) != 0;
}
bool GdprConsentManager::HasAdvertisementConsent() {
    return engine::Settings::GetInt(kAdvertisement, 0) != 0;
}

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
    if (GdprConsentInfo.ConsentState != ConsentState::Unknown) engine::Settings::SetInt(kVerified, 1);
    engine::Settings::SetInt(kState, static_cast<int>(GdprConsentInfo.ConsentState));
    engine::Settings::SetInt(kAnalytics, GdprConsentInfo.AnalyticsConsentGiven ? 1 : 0);
    engine::Settings::SetInt(kAdvertisement, GdprConsentInfo.AdvertiseConsentGiven ? 1 : 0);
}

void GdprConsentManager::InvokeConsentVerificationEvent() {
    if (OnGdprConsentVerified.Count() > 0) OnGdprConsentVerified.Raise(GdprConsentInfo);
}

void GdprConsentManager::OnCreate() {
    if (!Instance) {
        Instance = this;
        isPrimary_ = true;
        engine::SceneObject::KeepAcrossScenes(object());
    } else {
        engine::SceneObject::Destroy(object());
    }
    GdprConsentInfo = GetConsentInfo();
}

void GdprConsentManager::Start() {
    if (!isPrimary_) return;
    if (HasConsentVerified())
        GdprConsentInfo =
            ConsentInfo(GetConsentState(), true, HasAnalyticsConsent(), HasAdvertisementConsent());
}

} // namespace Quorvex
