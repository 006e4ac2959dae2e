#pragma once
// The service managers' objects for a scene being built: the consent manager, the ad manager, the
// service hub, the remote configuration controller and the attribution controller, one object each.
// Called by every build of the game scene; the first build's objects live on across scene loads, later
// copies remove themselves when they are created. Returns the consent manager, whose windows the scene
// sets.
namespace Quorvex {
class GdprConsentManager;
}
Quorvex::GdprConsentManager& AddServiceObjects();
