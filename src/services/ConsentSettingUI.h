#pragma once
// ConsentSettingUI: the consent settings window, with a switch for each of the two consents. A press
// flips the consent in memory only (GdprConsentManager::GdprConsentInfo); an accept records it. When
// the window is enabled, and after each press, the switches show the record and the reminder banner
// is hidden. Opened from the game's settings, the window offers a close button instead of the back
// button to the first consent window. The scene binds the switches' buttons to the Pressed operations.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

namespace Quorvex::GDPR {

class ConsentSettingUI : public engine::Component {
public:
    engine::Ref<engine::Button> btnBackButton;
    engine::Ref<engine::Button> btnCloseButton;
    engine::Ref<engine::Button> btnAnalyticsConsentToggle;
    engine::Ref<engine::Button> btnAdvertiseConsentToggle;
    // The images (sprite names) a switch shows when on and when off.
    std::string sprite_ToggleOn = "switch_on";
    std::string sprite_ToggleOff = "switch_off";

    // The four buttons are set by the window's scene data.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnEnable() override;

    void UpdateConsentUI();
    void OnAnalyticsConsentTogglePressed();
    void OnAdvertiseConsentTogglePressed();
    void OpenConsentSettingsExplicitly();

private:
    void SetImage(const engine::Ref<engine::Button>& button, bool on) const;
};

} // namespace Quorvex::GDPR
