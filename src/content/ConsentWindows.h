#pragma once
// The consent windows of the first game scene, set on the consent manager (their canvas is a child of
// the manager's object, so they live on with it):
//   "ConsentUI" (the root, hidden until asked)
//     "ConsentWindow": a card between the level title and the tap-to-play hint (the menu's buttons,
//       the play area below it and the ring stay free, so the game stays playable): what is
//       collected and why, "AcceptConsentButton" (both consents), "ManageConsentButton" (to the
//       settings window), "ExplainConsentButton" (to the explanation), the privacy-policy link.
//     "ConsentExplainWindow": what each consent covers; "ExplainBackButton" back to the first window.
//     "ConsentSettingWindow" (ConsentSettingUI): a switch per consent ("AnalyticsConsentToggle",
//       "AdvertiseConsentToggle"), "SaveConsentButton" (accept), "ConsentBackButton" (to the first
//       window) or, opened from the game's settings, "ConsentCloseButton".
//     "ConsentFixAlertWindow": asked when a consent is off at an accept; "AcceptLimitedButton" records
//       the choice as it stands, "FixAlertBackButton" returns to the switches.
//   "ConsentFixBanner": the reminder banner ("ConsentFixBannerButton" opens the settings window).
// On the result scenes the windows stay open but are hidden and let the pointer through, and so they do
// while a panel of the game opened after them (the settings, before the question is answered) is on
// top; a consent window opened from that panel is in front of it again. Each window
// closes with Esc (ClosableWindow) as its back or close button does; the first window's Esc puts the
// question off to the next start (GdprConsentManager::Close).
// The privacy policy is the game's own page, assets/docs/privacy.html; its links read "docs/privacy.html"
// and open the page where the game is installed (URLButton).
#include <string>

namespace engine {
class SceneObject;
}
namespace Quorvex {
class GdprConsentManager;
}

namespace content {

void AddConsentWindows(Quorvex::GdprConsentManager& manager);
// The address of the privacy-policy page (a file address inside the assets folder).
std::string PrivacyPolicyAddress();

} // namespace content
