/*
 * Ties the start of the attribution service to stored or newly announced consent. OnCreate picks
 * one primary instance; that instance listens to the consent manager's event while enabled and
 * also checks the stored consents once in Start. Both paths end in InitAttribution, which builds
 * the configuration, starts the service and sets the static sdkInitialized flag that the event
 * handler tests.
 */
#include "services/AttributionController.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/services/Attribution.h"
#include "services/GdprConsentManager.h"

namespace {
constexpr const char* kServiceObject = "Attribution";
}

void AttributionController::OnCreate() {
    if (!Instace) {
        Instace = this;
        isPrimary_ = true;
        engine::SceneObject::KeepAcrossScenes(object());
    } else {
        // A later copy keeps isPrimary_ false, so OnEnable and Start do nothing on it even if they
        // still run.
        engine::SceneObject::Destroy(object());
    }
    isDebugBuild = engine::Application::isDebugBuild();
}

void AttributionController::OnEnable() {
    // Zero means not subscribed, so enabling twice cannot add a second handler. The handler
    // captures this, which is why OnDisable has to unsubscribe it.
    if (!isPrimary_ || consentSubscription_) return;
    consentSubscription_ = Quorvex::GdprConsentManager::OnGdprConsentVerified.Subscribe(
        [this](const Quorvex::ConsentInfo& info) { OnOnGdprConsentVerified(info); });
}

void AttributionController::OnDisable() {
    if (!consentSubscription_) return;
    Quorvex::GdprConsentManager::OnGdprConsentVerified.Unsubscribe(consentSubscription_);
    consentSubscription_ = 0;
}

void AttributionController::Start() {
    if (!isPrimary_) return;
    // Reads the store because the consent manager raises no event for a decision loaded from an
    // earlier run.
    if (Quorvex::GdprConsentManager::HasAnalyticsConsent() &&
        Quorvex::GdprConsentManager::HasAdvertisementConsent())
        InitAttribution();
}

void AttributionController::OnOnGdprConsentVerified(Quorvex::ConsentInfo consentInfo) {
    if (consentInfo.AnalyticsConsentGiven && consentInfo.AdvertiseConsentGiven && !sdkInitialized)
        InitAttribution();
}

void AttributionController::InitAttribution() {
    const std::string appToken = appTokenAndroid;
    // Overwrites the configured value, so this must come before config.environment is derived from
    // it below.
    if (isDebugBuild) attributionEnvironment = Environment::Sandbox;
    engine::AttributionConfig config;
    config.appToken = appToken;
    config.environment = attributionEnvironment == Environment::Sandbox
                             ? engine::AttributionEnvironment::Sandbox
                             : engine::AttributionEnvironment::Production;
    config.allowSuppressLogLevel = true;
    config.logLevel = engine::AttributionLogLevel::Info;
    config.sendInBackground = true;
    config.preinstallTracking = true;
    // The service runs on an object of its own, which lives on across scene loads like this one.
    auto& service = engine::SceneObject::Create(kServiceObject);
    engine::SceneObject::KeepAcrossScenes(service);
    engine::Attribution::Start(config, service.name);
    sdkInitialized = true;
    if (isDebugBuild) engine::Log("attribution: initialised (sandbox)");
}

void AttributionController::SetMessagingToken(const std::string& token) {
    engine::Attribution::SetDeviceToken(token);
}
