/*
 * Connects the game to analytics, social events and the ad manager. Stored analytics consent is
 * the gate: it is read in Start and again on each consent event, and sdkInitialized remembers
 * which side of the gate the services are on. Level calls update the counters, start a memory
 * clean-up and go on to the ad manager, while money calls become analytics resource events.
 * Delayed work is scheduled by name, so it depends on the registrations made in the constructor.
 */
#include "services/SDKManager.h"

#include <cstdlib>

#include "abtest/ABManager.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Memory.h"
#include "platform/engine/SceneObject.h"
#include "platform/services/Analytics.h"
#include "platform/services/ServiceConfig.h"
#include "platform/services/SocialEvents.h"
#include "platform/storage/Settings.h"
#include "services/AdManager.h"
#include "services/GdprConsentManager.h"

namespace Quorvex {
namespace {
constexpr const char* kABTest = "UpdateLevel6_9";
constexpr float kDetailsDelay = 3.0f;
constexpr float kRewardReportDelay = 1.0f;

// The "0000" number format: at least `digits` digits, a minus sign before the padding.
std::string Padded(int value, int digits) {
    // Widened first because the absolute value of the smallest int does not fit in an int.
    const long long v = value;
    std::string s = std::to_string(std::llabs(v));
    // With four digits, 7 becomes "0007", -7 becomes "-0007" (the sign is not counted) and 12345
    // stays as it is.
    if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
    return v < 0 ? "-" + s : s;
}
} // namespace

SDKManager::SDKManager() {
    // These names must match the strings given to CallLater, PendingCallCount, CancelCall and
    // StartRoutine.
    RegisterCall("OnLevelSDKDetails", [this] { OnLevelSDKDetails(); });
    RegisterCall("updateSourceValue", [this] { updateSourceValue(); });
    RegisterRoutine("CleanUp", [this] { return CleanUp(); });
}

// ---- lifecycle ----

void SDKManager::OnCreate() {
    if (Instance) {
        engine::SceneObject::Destroy(object());
        return;
    }
    Instance = this;
    isPrimary_ = true;
    engine::SceneObject::KeepAcrossScenes(object());
    // Loaded here rather than in Start so that a level start reported by another component's Start in
    // the same scene load is counted on top of the stored value.
    totalGames = engine::Settings::GetInt(keys::kTotalGames, 0);
}

void SDKManager::OnEnable() {
    // The copy that is being destroyed never subscribes, and a repeated enable does not add a
    // second handler.
    if (!isPrimary_ || consentSubscription_) return;
    consentSubscription_ = GdprConsentManager::OnGdprConsentVerified.Subscribe(
        [this](const ConsentInfo& info) { GDPRConsentManager_OnGDPRConsentVerified(info); });
}

void SDKManager::OnDisable() {
    if (!consentSubscription_) return;
    GdprConsentManager::OnGdprConsentVerified.Unsubscribe(consentSubscription_);
    consentSubscription_ = 0;
}

void SDKManager::Start() {
    if (!isPrimary_) return;
    // Covers launches where consent was stored earlier, since loading the record raises no event.
    if (GdprConsentManager::HasAnalyticsConsent()) InitializeStartupSDKs();
}

// The record passed in is not used: the gate reads the store, so a decision must be saved before
// the event is raised.
void SDKManager::GDPRConsentManager_OnGDPRConsentVerified(ConsentInfo) {
    InitializeStartupSDKs();
}

// ---- start-up ----

void SDKManager::InitializeStartupSDKs() {
    if (GdprConsentManager::HasAnalyticsConsent()) {
        // Accepting again while the services run changes nothing.
        if (sdkInitialized) return;
        InitializeAnalytics();
        InitializeSocialEvents();
        sdkInitialized = true;
        // Consent withdrawn and granted again within the delay can queue this twice; the first run
        // stores the version and the second then returns early.
        CallLater("OnLevelSDKDetails", kDetailsDelay);
    } else if (sdkInitialized) {
        engine::Analytics::EndSession();
        // Cleared so that a later grant starts the services again.
        sdkInitialized = false;
    }
}

void SDKManager::InitializeAnalytics() {
    engine::Analytics::Initialize();
    engine::Analytics::SubscribeToAdImpressionRevenue();
    // Without the A/B manager, or without a variant for this test, analytics runs untagged.
    if (!ABManager::Instance) return;
    if (auto variant = ABManager::Instance->GetCurrentABVariant(kABTest)) {
        engine::Analytics::SetCustomDimension01(variant->variantName);
        engine::Log("ABTesting : " + variant->variantName + " : " + std::to_string(variant->variantValue));
    }
}

void SDKManager::InitializeSocialEvents() {
    if (engine::SocialEvents::IsInitialized()) {
        engine::SocialEvents::ActivateApp();
        return;
    }
    engine::SocialEvents::Init(
        [] {
            // The end of initialisation does not by itself mean success, so the state is asked
            // again before activating.
            if (engine::SocialEvents::IsInitialized()) engine::SocialEvents::ActivateApp();
        },
        [](bool) {});
}

void SDKManager::OnLevelSDKDetails() {
    // Consent may have been withdrawn during the delay; returning before the version is stored
    // leaves the report for a later start.
    if (!sdkInitialized) return;
    const std::string version = engine::Application::version();
    if (engine::Settings::GetString(SDKDetailsEntry, "") == version) return;
    // The build's service libraries and mediated ad network adapters, "name:version" each: the
    // ad-mediation and attribution libraries first, then the adapters, then the other libraries.
    const auto sdks = engine::ServiceConfig::Strings("components/sdk");
    const auto adapters = engine::ServiceConfig::Strings("components/mediation");
    // Only a warning: the loops below are bounded by the real sizes, so a shorter or longer list
    // is still sent.
    if (sdks.size() != 6 || adapters.size() != 11)
        engine::LogWarning("service configuration lists " + std::to_string(sdks.size()) + " libraries and " +
                           std::to_string(adapters.size()) + " ad adapters (6 and 11 expected)");
    for (std::size_t i = 0; i < sdks.size() && i < 2; ++i)
        engine::Analytics::NewDesignEvent("SDK:" + sdks[i]);
    for (const auto& a : adapters)
        engine::Analytics::NewDesignEvent("Mediation:" + a);
    // Continues where the first loop stopped: with six libraries, entries 0 and 1 go before the
    // adapters and 2 to 5 after them.
    for (std::size_t i = 2; i < sdks.size(); ++i)
        engine::Analytics::NewDesignEvent("SDK:" + sdks[i]);
    // Stored after the events are handed over, so an interruption before this point repeats the
    // report instead of losing it.
    engine::Settings::SetString(SDKDetailsEntry, version);
}

engine::Routine SDKManager::CleanUp() {
    engine::Memory::Collect();
    // Awaited so that the second collection starts only once the unload has finished.
    co_await engine::Memory::UnloadUnusedAssets();
    engine::Memory::Collect();
}

// ---- level flow ----

void SDKManager::OnLevelStart(int) {
    // Both counters change in memory only; a level that is started but neither completed nor
    // failed is not in the store until a later one ends.
    totalGames += 1;
    totalGamesThisSession += 1;
    if (AdManager::Instance) AdManager::Instance->BeginGamePlayTimer();
}

void SDKManager::OnLevelComplete(int) {
    StartRoutine("CleanUp");
    engine::Settings::SetInt(keys::kTotalGames, totalGames);
    if (AdManager::Instance) AdManager::Instance->OnLevelComplete();
}

void SDKManager::OnLevelFail(int) {
    StartRoutine("CleanUp");
    engine::Settings::SetInt(keys::kTotalGames, totalGames);
    if (AdManager::Instance) AdManager::Instance->OnLevelFail();
}

void SDKManager::TriggerCleanup() {
    StartRoutine("CleanUp");
}

void SDKManager::ShowReviewNag() {}

// ---- money ----

void SDKManager::SendCurencyEarnedEvent(const std::string& item, int cost, const std::string& id,
                                        bool coins) {
    engine::Analytics::NewResourceEvent(engine::ResourceFlow::Source, coins ? "Coins" : "Gems",
                                        static_cast<float>(cost), item, id);
}

void SDKManager::SendPurchaseEvent(const std::string& item, int cost, const std::string& id, bool coins) {
    engine::Analytics::NewResourceEvent(engine::ResourceFlow::Sink, coins ? "Coins" : "Gems",
                                        static_cast<float>(cost), item, id);
}

void SDKManager::SetRewardValue(int RewardValue) {
    CoinValue = RewardValue;
    CallLater("updateSourceValue", kRewardReportDelay);
}

void SDKManager::OnAppQuit() {
    // Counted before the cancel, which removes the pending calls. With two waiting, two reports
    // are sent here and none is left to run later.
    const int waiting = PendingCallCount("updateSourceValue");
    CancelCall("updateSourceValue");
    for (int i = 0; i < waiting; ++i)
        updateSourceValue();
}

void SDKManager::updateSourceValue() {
    // The level is read when the report runs: a stored level of 12 gives the identifier
    // "level_win_0012", and a missing one gives "level_win_0000".
    SendCurencyEarnedEvent("CompleteLevel", CoinValue,
                           "level_win_" + Padded(engine::Settings::GetInt(keys::kLevel, 0), 4), true);
}

} // namespace Quorvex
