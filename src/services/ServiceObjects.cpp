/*
 * Creates one scene object per service manager, attaches the matching component and returns the
 * new consent manager to the caller. Order matters for consent, which comes first; the attribution
 * component is also given its token and environment from the service configuration.
 */
#include "services/ServiceObjects.h"

#include "platform/engine/SceneObject.h"
#include "platform/services/ServiceConfig.h"
#include "services/AdManager.h"
#include "services/AttributionController.h"
#include "services/GdprConsentManager.h"
#include "services/RemoteConfigController.h"
#include "services/SDKManager.h"

Quorvex::GdprConsentManager& AddServiceObjects() {
    // The consent manager first: the hub and the ad manager read the stored consent before their first
    // frame.
    auto& consent =
        engine::SceneObject::Create("GdprConsentManager").AddComponent<Quorvex::GdprConsentManager>();
    engine::SceneObject::Create("AdManager").AddComponent<Quorvex::AdManager>();
    engine::SceneObject::Create("SDKManager").AddComponent<Quorvex::SDKManager>();
    engine::SceneObject::Create("RemoteConfigController").AddComponent<Quorvex::RemoteConfigController>();
    auto& attribution =
        engine::SceneObject::Create("AttributionController").AddComponent<AttributionController>();
    // Set after AddComponent returns, so code that runs inside that call still sees the
    // component's default values.
    attribution.appTokenAndroid = engine::ServiceConfig::String("attribution/appToken");
    // Any text other than "sandbox" leaves the component's own default environment in place.
    if (engine::ServiceConfig::String("attribution/environment") == "sandbox")
        attribution.attributionEnvironment = AttributionController::Environment::Sandbox;
    return consent;
}
