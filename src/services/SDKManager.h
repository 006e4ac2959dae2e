#pragma once
// SDKManager: the service hub between the game and its outside services.
//
// One live instance, created with the first scene, survives scene loads; a later copy destroys its own
// object on creation before it subscribes to anything. The hub starts analytics and social app events
// once analytics consent is stored as granted (and ends the analytics session when it is withdrawn),
// tags the analytics profile with the player's A/B variant, reports once per app version which service
// components the build carries, turns money movements into analytics resource events, counts levels
// and forwards level start, completion and failure to the ad manager's interstitial pacing.
//
// Callers reach it through `SDKManager::Instance` (empty until the first instance is created, and
// again once it is gone), e.g.
//     if (Quorvex::SDKManager::Instance) Quorvex::SDKManager::Instance->OnLevelStart(level + 1);
#include <string>

#include "game/SettingsKeys.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "services/ConsentInfo.h"

namespace Quorvex {

class SDKManager : public engine::Component {
public:
    SDKManager();

    // The live instance.
    static inline engine::Ref<SDKManager> Instance;

    // True while analytics and social app events run under stored analytics consent.
    bool sdkInitialized = false;
    // Levels started on this device over all launches; loaded from "totalGames" before the first frame,
    // stored only at level completion and failure.
    int totalGames = 0;
    // Levels started since launch (the ad manager's interstitial pacing reads it).
    int totalGamesThisSession = 0;
    // The last amount handed to SetRewardValue, waiting to be reported.
    int CoinValue = 0;

    // Level flow; `levelNumber` is one-based and not used.
    void OnLevelStart(int levelNumber);
    void OnLevelComplete(int levelNumber);
    void OnLevelFail(int levelNumber);
    // Frees memory between levels (the CleanUp routine).
    void TriggerCleanup();
    void ShowReviewNag();

    // Money reporting: resource events with flow source (earned) or sink (spent), currency "Coins" when
    // `coins` is true ("Gems" otherwise), amount `cost`, item type `item`, item identifier `id`. They are
    // handed to analytics whether or not it has started (it drops them until then).
    void SendCurencyEarnedEvent(const std::string& item, int cost, const std::string& id, bool coins);
    void SendPurchaseEvent(const std::string& item, int cost, const std::string& id, bool coins);
    // Keeps the amount in CoinValue and reports it one second later (scaled time) through
    // updateSourceValue; each call schedules its own report, which reads CoinValue and "level" when it runs.
    void SetRewardValue(int RewardValue);
    void updateSourceValue();
    // When the game closes, the reward reports still waiting are sent at once (each with CoinValue and
    // "level" as they are then), so a reward paid just before quitting is not missing from analytics.
    void OnAppQuit() override;

    // Component hooks (see Component.h).
    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // Start-up steps; public so the consent flow and tests can drive them.
    // The consent gate: starts the services when analytics consent is stored as granted, stops them
    // when it is stored as refused; the stored consent is read again each time.
    void InitializeStartupSDKs();
    void InitializeAnalytics();
    void InitializeSocialEvents();
    // The 17 component detail events, at most once per app version (key "SDKDetailsEntry").
    void OnLevelSDKDetails();
    void GDPRConsentManager_OnGDPRConsentVerified(ConsentInfo consentInfo);
    // Memory clean-up between levels: a collection, the unload of unused assets (awaited), a second
    // collection (engine::Memory).
    engine::Routine CleanUp();

    // Store key holding the app version for which the detail events were last sent (the service hub's
    // name for keys::kSDKDetailsEntry).
    static constexpr const char* SDKDetailsEntry = keys::kSDKDetailsEntry;

private:
    int consentSubscription_ = 0;
    bool isPrimary_ = false;
};

} // namespace Quorvex
