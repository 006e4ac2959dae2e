#include "services/ServiceObjects.h"

#include "platform/engine/SceneObject.h"
#include "services/AdManager.h"
#include "services/GdprConsentManager.h"
#include "services/RemoteConfigController.h"
#include "services/SDKManager.h"

void AddServiceObjects() {
    // The consent manager first: the hub and the ad manager read the stored consent before their first
    // frame.
    engine::SceneObject::Create("GdprConsentManager").AddComponent<Quorvex::GdprConsentManager>();
    engine::SceneObject::Create("AdManager").AddComponent<Quorvex::AdManager>();
    engine::SceneObject::Create("SDKManager").AddComponent<Quorvex::SDKManager>();
    engine::SceneObject::Create("RemoteConfigController").AddComponent<Quorvex::RemoteConfigController>();
}
