/*
 * Draws the two consent switches from the record that GdprConsentManager holds in memory and
 * passes presses back to it. A press flips the flag there first and then redraws both switches, so
 * the window keeps no copy that could disagree. Nothing here writes to the settings store.
 */
#include "services/ConsentSettingUI.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Wiring.h"
#include "services/GdprConsentManager.h"

namespace Quorvex::GDPR {

void ConsentSettingUI::ListWiring(engine::Wiring& w) const {
    w.Need("btnBackButton", btnBackButton);
    w.Need("btnCloseButton", btnCloseButton);
    w.Need("btnAnalyticsConsentToggle", btnAnalyticsConsentToggle);
    w.Need("btnAdvertiseConsentToggle", btnAdvertiseConsentToggle);
}

void ConsentSettingUI::OnEnable() {
    UpdateConsentUI();
}

void ConsentSettingUI::UpdateConsentUI() {
    // The record is static, so the switches can be drawn even when no manager is live to hide the
    // banner.
    if (GdprConsentManager::Instance) GdprConsentManager::Instance->HideConsentAlerBanner();
    SetImage(btnAnalyticsConsentToggle, GdprConsentManager::GdprConsentInfo.AnalyticsConsentGiven);
    SetImage(btnAdvertiseConsentToggle, GdprConsentManager::GdprConsentInfo.AdvertiseConsentGiven);
}

void ConsentSettingUI::SetImage(const engine::Ref<engine::Button>& button, bool on) const {
    // A button without an image is left as it is, but the button itself must be wired.
    if (auto* img = button->GetComponent<engine::Image>())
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
    btnBackButton->object().SetActive(false);
    btnCloseButton->object().SetActive(true);
}

} // namespace Quorvex::GDPR
