/*
 * Draws two consent switches from the consent manager's shared in-memory record and passes presses
 * back to it. A press flips the flag first and then redraws, so the image shows the new value
 * before anything is stored.
 */
#include "services/ConsentSettingUI.h"

#include "platform/engine/SceneObject.h"
#include "services/GdprConsentManager.h"

namespace Quorvex::GDPR {

void ConsentSettingUI::OnEnable() {
    UpdateConsentUI();
}

void ConsentSettingUI::UpdateConsentUI() {
    // The manager may not exist yet. The record is static, so the switches can still be drawn
    // without it.
    if (GdprConsentManager::Instance) GdprConsentManager::Instance->HideConsentAlerBanner();
    SetImage(btnAnalyticsConsentToggle, GdprConsentManager::GdprConsentInfo.AnalyticsConsentGiven);
    SetImage(btnAdvertiseConsentToggle, GdprConsentManager::GdprConsentInfo.AdvertiseConsentGiven);
}

void ConsentSettingUI::SetImage(const engine::Ref<engine::Button>& button, bool on) const {
    // A missing button or image leaves that switch undrawn.
    if (auto* b = button.get())
        if (auto* img = b->GetComponent<engine::Image>())
            img->sprite = on ? sprite_ToggleOn : sprite_ToggleOff;
}

void ConsentSettingUI::OnAnalyticsConsentTogglePressed() {
    GdprConsentManager::ToggleAnalyticsConsent();
    UpdateConsentUI();
}

void ConsentSettingUI::OnAdvertiseConsentTogglePressed() {
    GdprConsentManager::ToggleAdvertiseConsent();
    UpdateConsentUI();
}

void ConsentSettingUI::OpenConsentSettingsExplicitly() {
    if (auto* b = btnBackButton.get()) b->object().SetActive(false);
    if (auto* b = btnCloseButton.get()) b->object().SetActive(true);
}

} // namespace Quorvex::GDPR
