#pragma once
// AdManager: drives the advertisement-mediation service for the game. This is its interstitial half:
// the pacing that decides at each level end whether an interstitial is due, the show itself, and the
// interstitial's display events. (Banner, rewarded advertisements, load retries and the service's
// initialisation come with the ad network.)
//
// Pacing: play time is accumulated from each level start (BeginGamePlayTimer) to its end (OnLevelComplete
// / OnLevelFail), in engine time (scaled: it stands still while the game is paused). At a level end an
// interstitial is due once _gameplayDuration >= InterstitialDelay after the first interstitial has
// closed; before that, once _gameplayDuration >= 10 s or from the second level of the session on. A
// due interstitial that is not ready is skipped and the play time keeps growing. Only the close of an
// interstitial (its hidden event) resets the play time.
//
// One live instance, created with the first scene, survives scene loads; a later copy destroys its own
// object on creation.
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"

namespace Quorvex {

class AdManager : public engine::Component {
public:
    AdManager();

    static inline engine::Ref<AdManager> Instance;
    // The name of the mediation service; the network field of every ad analytics event (configuration).
    static inline std::string AdNetworkName;

    // When false no banner or interstitial is created, loaded or shown.
    bool shouldShowNonRewardedAds = true;
    // Ad unit ids from the service configuration, fixed at construction.
    std::string interstitialAdUnitId;
    std::string bannerAdUnitId;
    std::string rewardedAdUnitId;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    // Callback slots, set by the requester; each holds at most one callback and is never cleared here.
    std::function<void(const std::string&, int)> OnInterstitialFailedToDisplayDelegate;
    std::function<void(const std::string&)> OnInterstitialDismissedDelegate;
    std::function<void(const std::string&, int)> OnRewardedFailedToDisplayDelegate;
    std::function<void(const std::string&)> OnRewardedDismissedDelegate;
    std::function<void(const std::string&, const engine::AdReward&)> OnRewardedAdReceivedRewardDelegate;
    std::function<void()> OnRewardedAdNotAvailableDelegate;

    // Seconds of play required between interstitials once the first one has closed; from
    // "int_ad_delay" (default 25).
    static inline int InterstitialDelay = 25;
    // From a show until the interstitial is hidden or fails to display.
    bool isInterstitialOnScreen = false;
    float _gameplayDuration = 0;
    float _endTime = 0;
    float _startTime = 0;
    bool _firstAdShown = false;

    // Pacing (called by the service hub).
    void BeginGamePlayTimer();
    void OnLevelComplete();
    void OnLevelFail();
    void TryShowInterstitial();
    void ResetGamePlayTimer();

    bool IsInterstitialAvailable();
    AdManager& ShowInterstitial();
    AdManager& OnInterstitialDismissed(std::function<void(const std::string&)> callback);
    AdManager& OnInterstitialFailedToDisplay(std::function<void(const std::string&, int)> callback);
    void LoadInterstitial();

    // Rewarded advertisements. The requesting screen asks IsRewardedAvailable() to decide whether to
    // offer the reward (a false answer starts a load when none is pending); on the player's request it
    // calls ShowRewarded() and registers its callbacks in the same frame: the show's outcome arrives
    // later, so the fresh callbacks receive it. When nothing is ready ShowRewarded() calls the
    // not-available callback stored at that moment (the previous request's).
    bool IsRewardedAvailable();
    AdManager& ShowRewarded();
    AdManager& OnRewardedAdReceivedReward(std::function<void(const std::string&, const engine::AdReward&)> callback);
    AdManager& OnRewardedAdDismissed(std::function<void(const std::string&)> callback);
    AdManager& OnRewardedAdFailedToDisplay(std::function<void(const std::string&, int)> callback);
    AdManager& OnRewardedNotAvailable(std::function<void()> callback);
    void LoadRewardedAd();

    // The analytics error category of a mediation error code.
    static engine::AdError GetLatestAdError(int errorCode);

    // Component hooks (see Component.h).
    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void OnInterstitialDisplayedEvent(const std::string& adUnitId);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialHiddenEvent(const std::string& adUnitId);
    void LevelEnded();

    bool isPrimary_ = false;
    int displayedSubscription_ = 0;
    int displayFailedSubscription_ = 0;
    int hiddenSubscription_ = 0;
};

} // namespace Quorvex
