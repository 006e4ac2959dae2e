#pragma once
// The service managers' objects for a scene being built: the service hub, the ad manager, the consent
// manager and the remote configuration controller, one object each. Called by every build of the game
// scene; the first build's objects live on across scene loads, later copies remove themselves when they
// are created.
void AddServiceObjects();
