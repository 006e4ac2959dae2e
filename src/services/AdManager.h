#pragma once
// AdManager: drives the advertisement-mediation service for the game. It initialises the service one
// second after its first frame, keeps one banner, one interstitial and one rewarded ad loaded (a failed
// load is retried after 2^min(6, consecutive failures) seconds; a rewarded retry only while the device
// reports a network), decides at each level end whether an interstitial is due, shows rewarded ads on
// request with the outcome reported back through the callback slots, and reports every ad step to
// analytics (kind "ad": action, type, network AdNetworkName, placement "banner" / "interstitial" /
// "rewarded_video", and the error category of failures).
//
// Pacing: play time is accumulated from each level start (BeginGamePlayTimer) to its end (OnLevelComplete
// / OnLevelFail), in engine time (scaled: it stands still while the game is paused). A level that starts
// while a full-screen ad is on screen counts from the ad's close. At a level end an
// interstitial is due once _gameplayDuration >= InterstitialDelay after the first interstitial has
// closed; before that, once _gameplayDuration >= 10 s or from the second level of the session on. A
// due interstitial that is not ready is skipped and the play time keeps growing. Only the close of an
// interstitial (its hidden event) resets the play time.
//
// Consent: the service is told that the user consented when the stored advertisement consent is given
// (at initialisation) or a consent-verified event grants it (which also shows the banner); a
// consent-verified event without advertisement consent tells it "no consent" at once. A banner that
// loads shows by itself only once a consent decision has been stored ("consentVerified").
//
// One live instance, created with the first scene, survives scene loads; a later copy destroys its own
// object on creation.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "services/ConsentInfo.h"

namespace Quorvex {

class AdManager : public engine::Component {
public:
    AdManager();

    static inline engine::Ref<AdManager> Instance;
    // The name of the mediation service; the network field of every ad analytics event (configuration).
    static inline std::string AdNetworkName;

    // When false no banner or interstitial is created, loaded or shown; rewarded ads are not affected.
    bool shouldShowNonRewardedAds = true;
    // Ad unit ids from the service configuration, fixed at construction.
    std::string interstitialAdUnitId;
    std::string bannerAdUnitId;
    std::string rewardedAdUnitId;
    // Consecutive failed loads; reset by a successful load.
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
    // "int_ad_delay" (default 25), and from the remote configuration once a fetch succeeds.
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
    // Shows a ready interstitial when non-rewarded ads are on; an unready one is skipped silently.
    AdManager& ShowInterstitial();
    AdManager& OnInterstitialDismissed(std::function<void(const std::string&)> callback);
    AdManager& OnInterstitialFailedToDisplay(std::function<void(const std::string&, int)> callback);
    void LoadInterstitial();

    // Rewarded ads. The requesting screen asks IsRewardedAvailable() to decide whether to offer the
    // reward (a false answer starts a load when none is scheduled); on the player's request it calls
    // ShowRewarded() and registers its callbacks in the same frame: the show's outcome arrives later,
    // so the fresh callbacks receive it (reward received, dismissed, failed to display). When nothing is
    // ready ShowRewarded() calls the not-available callback stored at that moment (the previous
    // request's).
    //
    // A show pays at most once: a second reward event for the same show is dropped, whether it comes
    // before or after the hidden event (a reward after the hidden event still pays). A rewarded callback
    // registered while another scene was active is not called: the screen that registered it has gone,
    // so its reward is dropped (and logged) instead of reaching a destroyed component. The dismissed
    // callback of a gone screen is the normal case (the screen paid at the reward and moved on while
    // the ad waited for its close button): it is skipped without a warning.
    // A load is asked for only when none is in flight: a second check while one is pending sends no
    // second load or request event.
    bool IsRewardedAvailable();
    AdManager& ShowRewarded();
    AdManager&
    OnRewardedAdReceivedReward(std::function<void(const std::string&, const engine::AdReward&)> callback);
    AdManager& OnRewardedAdDismissed(std::function<void(const std::string&)> callback);
    AdManager& OnRewardedAdFailedToDisplay(std::function<void(const std::string&, int)> callback);
    AdManager& OnRewardedNotAvailable(std::function<void()> callback);
    void LoadRewardedAd();

    // Banner: shown only while non-rewarded ads are on (with a show event); hidden.
    void ShowBanner();
    void HideBanner();
    // Stores the setting; 0.2 s later SetAdDisplayStatus hides the banner when it is off.
    void SetShouldShowNonRewardedAds(bool shouldShow);
    void SetAdDisplayStatus();
    // True when the device reports network reachability through carrier data or a local area network.
    static bool IsInternetAvaiable();

    // The analytics error category of a mediation error code.
    static engine::AdError GetLatestAdError(int errorCode);
    // The back-off before reloading after `attempt` consecutive failures: 2^min(6, attempt) seconds.
    static float RetryDelay(int attempt);

    // Start-up steps (scheduled by name; public for tests).
    void InitializeAdNetwork();
    void StartLoadingAds();
    void InitializeBannerAds();

    // Component hooks (see Component.h).
    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void Subscribe();
    void OnSdkInitialized();
    void OnConsentVerified(const ConsentInfo& info);
    void LevelEnded();
    // A full-screen ad closed or failed to display.
    void FullscreenAdGone();
    void Report(engine::AdAction action, engine::AdType type);
    void Report(engine::AdAction action, engine::AdType type, int errorCode);

    void OnBannerLoaded(const std::string& adUnitId);
    void OnInterstitialLoaded(const std::string& adUnitId);
    void OnInterstitialLoadFailed(const std::string& adUnitId, int errorCode);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialHiddenEvent(const std::string& adUnitId);
    void OnRewardedLoaded(const std::string& adUnitId);
    void OnRewardedLoadFailed(const std::string& adUnitId, int errorCode);
    void OnRewardedFailedToDisplay(const std::string& adUnitId, int errorCode);
    void OnRewardedReceivedReward(const std::string& adUnitId, const engine::AdReward& reward);
    void OnRewardedHidden(const std::string& adUnitId);
    // Whether a rewarded slot set in scene generation `setIn` may be called now.
    bool SlotFresh(int setIn, const char* what) const;

    bool isPrimary_ = false;
    // Undo actions of every subscription (mediation events, consent event, scene changes).
    std::vector<std::function<void()>> unsubscribe_;
    bool sdkInitSubscribed_ = false;
    // Counts scene loads: a rewarded slot remembers the generation in which it was set.
    int sceneGeneration_ = 0;
    int rewardSlotGeneration_ = 0, dismissedSlotGeneration_ = 0, failedSlotGeneration_ = 0,
        notAvailableSlotGeneration_ = 0;
    // The rewarded show in progress (from its show until the next): whether it has paid.
    bool rewardedShowOpen_ = false;
    bool rewardedShowPaid_ = false;
    // A rewarded load was asked for and not answered yet: no second load (nor its request event) until
    // it is.
    bool rewardedLoadInFlight_ = false;
    // A rewarded ad is on screen (from its show until it is hidden or fails to display).
    bool rewardedOnScreen_ = false;
    // The level's play timer started behind a full-screen ad: it starts again when the ad goes.
    bool playTimerWaitsForAd_ = false;
};

} // namespace Quorvex
