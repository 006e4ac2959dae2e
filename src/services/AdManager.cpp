// Sections: lifecycle and initialisation, pacing, banner, interstitial, rewarded, helpers.
#include "services/AdManager.h"

#include <algorithm>
#include <utility>

#include "game/SettingsKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/services/ServiceConfig.h"
#include "platform/storage/Settings.h"
#include "services/GdprConsentManager.h"
#include "services/SDKManager.h"

namespace Quorvex {
namespace {
constexpr const char* kPlacementBanner = "banner";
constexpr const char* kPlacementInterstitial = "interstitial";
constexpr const char* kPlacementRewarded = "rewarded_video";
// Before the first interstitial has been closed, reaching either of these two limits is enough;
// afterwards InterstitialDelay decides.
constexpr float kFirstInterstitialSeconds = 10.0f;
constexpr int kFirstInterstitialGames = 2;
constexpr float kInitializeDelay = 1.0f;
constexpr float kDisplayStatusDelay = 0.2f;
constexpr int kMaxBackoffExponent = 6;

// Subscribes and records how to undo it. The undo entry holds a reference to the event, so the
// event must outlive the entry.
template <class E, class F> void Add(std::vector<std::function<void()>>& undo, E& event, F&& handler) {
    const int id = event.Subscribe(std::forward<F>(handler));
    undo.push_back([&event, id] { event.Unsubscribe(id); });
}

const char* PlacementOf(engine::AdType type) {
    switch (type) {
    case engine::AdType::Banner:
        return kPlacementBanner;
    case engine::AdType::Interstitial:
        return kPlacementInterstitial;
    default:
        return kPlacementRewarded;
    }
}
} // namespace

AdManager::AdManager()
    : interstitialAdUnitId(engine::ServiceConfig::String("ads/interstitialAdUnitId")),
      bannerAdUnitId(engine::ServiceConfig::String("ads/bannerAdUnitId")),
      rewardedAdUnitId(engine::ServiceConfig::String("ads/rewardedAdUnitId")) {
    if (AdNetworkName.empty()) AdNetworkName = engine::ServiceConfig::String("ads/networkName");
    // CallLater and IsCallPending refer to these calls by the same strings, so a renamed call must
    // be changed in both places.
    RegisterCall("InitializeAdNetwork", [this] { InitializeAdNetwork(); });
    RegisterCall("LoadInterstitial", [this] { LoadInterstitial(); });
    RegisterCall("LoadRewardedAd", [this] { LoadRewardedAd(); });
    RegisterCall("SetAdDisplayStatus", [this] { SetAdDisplayStatus(); });
}

// ---- lifecycle and initialisation ----

void AdManager::OnCreate() {
    // The first instance becomes the primary one and survives scene changes. A later one destroys
    // its object and never gets isPrimary_, which keeps it from subscribing or starting the ad
    // network.
    if (!Instance) {
        Instance = this;
        isPrimary_ = true;
        engine::SceneObject::KeepAcrossScenes(object());
    } else {
        engine::SceneObject::Destroy(object());
    }
    InterstitialDelay = engine::Settings::GetInt(keys::kIntAdDelay, 25);
}

void AdManager::OnEnable() {
    // The empty check keeps a repeated enable from subscribing twice, which would report each ad
    // event twice. OnDisable empties the list, so the next enable subscribes afresh.
    if (isPrimary_ && unsubscribe_.empty()) Subscribe();
}

void AdManager::Subscribe() {
    using engine::AdMediation;
    auto& banner = AdMediation::BannerEvents();
    Add(unsubscribe_, banner.loaded, [this](const std::string& id) { OnBannerLoaded(id); });
    Add(unsubscribe_, banner.loadFailed, [this](const std::string&, int code) {
        Report(engine::AdAction::FailedShow, engine::AdType::Banner, code);
    });
    Add(unsubscribe_, banner.clicked,
        [this](const std::string&) { Report(engine::AdAction::Clicked, engine::AdType::Banner); });
    Add(unsubscribe_, banner.revenuePaid, [](const std::string&) {});
    Add(unsubscribe_, banner.expanded, [](const std::string&) {});
    Add(unsubscribe_, banner.collapsed, [](const std::string&) {});

    auto& inter = AdMediation::InterstitialEvents();
    Add(unsubscribe_, inter.loaded, [this](const std::string& id) { OnInterstitialLoaded(id); });
    Add(unsubscribe_, inter.loadFailed,
        [this](const std::string& id, int code) { OnInterstitialLoadFailed(id, code); });
    Add(unsubscribe_, inter.displayed,
        [this](const std::string&) { Report(engine::AdAction::Show, engine::AdType::Interstitial); });
    Add(unsubscribe_, inter.displayFailed,
        [this](const std::string& id, int code) { OnInterstitialAdFailedToDisplayEvent(id, code); });
    Add(unsubscribe_, inter.clicked,
        [this](const std::string&) { Report(engine::AdAction::Clicked, engine::AdType::Interstitial); });
    Add(unsubscribe_, inter.revenuePaid, [](const std::string&) {});
    Add(unsubscribe_, inter.hidden, [this](const std::string& id) { OnInterstitialHiddenEvent(id); });

    auto& rewarded = AdMediation::RewardedEvents();
    Add(unsubscribe_, rewarded.loaded, [this](const std::string& id) { OnRewardedLoaded(id); });
    Add(unsubscribe_, rewarded.loadFailed,
        [this](const std::string& id, int code) { OnRewardedLoadFailed(id, code); });
    Add(unsubscribe_, rewarded.displayed,
        [this](const std::string&) { Report(engine::AdAction::Show, engine::AdType::RewardedVideo); });
    Add(unsubscribe_, rewarded.displayFailed,
        [this](const std::string& id, int code) { OnRewardedFailedToDisplay(id, code); });
    Add(unsubscribe_, rewarded.clicked,
        [this](const std::string&) { Report(engine::AdAction::Clicked, engine::AdType::RewardedVideo); });
    Add(unsubscribe_, rewarded.revenuePaid, [](const std::string&) {});
    Add(unsubscribe_, rewarded.receivedReward,
        [this](const std::string& id, const engine::AdReward& r) { OnRewardedReceivedReward(id, r); });
    Add(unsubscribe_, rewarded.hidden, [this](const std::string& id) { OnRewardedHidden(id); });

    Add(unsubscribe_, GdprConsentManager::OnGdprConsentVerified,
        [this](const ConsentInfo& info) { OnConsentVerified(info); });
    // Each change of the active scene ages the rewarded callbacks registered before it; SlotFresh
    // and OnRewardedHidden compare against this counter.
    Add(unsubscribe_, engine::SceneManager::ActiveSceneChanged(),
        [this](const std::string&, const std::string&) { ++sceneGeneration_; });
}

void AdManager::OnDisable() {
    for (auto& undo : unsubscribe_)
        undo();
    unsubscribe_.clear();
    // The SDK subscription sits in the same undo list, so it is gone too and InitializeAdNetwork
    // may add it again.
    sdkInitSubscribed_ = false;
}

void AdManager::Start() {
    if (!isPrimary_) return;
    InterstitialDelay = engine::Settings::GetInt(keys::kIntAdDelay, 25);
    CallLater("InitializeAdNetwork", kInitializeDelay);
}

void AdManager::InitializeAdNetwork() {
    engine::AdMediation::SetSdkKey(engine::ServiceConfig::String("ads/sdkKey"));
    engine::AdMediation::Initialize();
    // A second subscription would run StartLoadingAds twice for one initialisation event.
    if (sdkInitSubscribed_) return;
    sdkInitSubscribed_ = true;
    Add(unsubscribe_, engine::AdMediation::OnSdkInitialized(),
        [this](const engine::SdkConfiguration&) { OnSdkInitialized(); });
}

void AdManager::OnSdkInitialized() {
    // Only a given consent is passed on here; without one, nothing is sent from this place.
    if (GdprConsentManager::HasAdvertisementConsent()) engine::AdMediation::SetHasUserConsent(true);
    StartLoadingAds();
}

void AdManager::StartLoadingAds() {
    // The flag holds back the banner and the interstitial only. Rewarded ads load either way.
    if (shouldShowNonRewardedAds) {
        InitializeBannerAds();
        LoadInterstitial();
    }
    LoadRewardedAd();
}

void AdManager::OnConsentVerified(const ConsentInfo& info) {
    // A withdrawn consent reaches the service at once, not at the next launch.
    if (!info.AdvertiseConsentGiven) {
        engine::AdMediation::SetHasUserConsent(false);
        return;
    }
    engine::AdMediation::SetHasUserConsent(true);
    engine::AdMediation::ShowBanner(bannerAdUnitId);
}

// ---- pacing ----

void AdManager::BeginGamePlayTimer() {
    _startTime = static_cast<float>(engine::Time::now());
    // A level that starts behind a full-screen ad (the win screen pays at the reward and loads the next
    // level while the ad still waits for its close button) is played from the ad's close on.
    playTimerWaitsForAd_ = rewardedOnScreen_ || isInterstitialOnScreen;
}

void AdManager::FullscreenAdGone() {
    // The exchange clears the flag, so the clock restarts once, and only for a level that began
    // behind an ad. Example: the level begins at 100 s, the ad goes at 130 s and the level ends at
    // 150 s, so 20 s count as play instead of 50 s. An ad that closes with the flag unset leaves
    // the start time alone.
    if (!std::exchange(playTimerWaitsForAd_, false)) return;
    _startTime = static_cast<float>(engine::Time::now());
}

void AdManager::LevelEnded() {
    _endTime = static_cast<float>(engine::Time::now());
    // Play time adds up over several levels until an interstitial is closed or ResetGamePlayTimer
    // runs. Each level needs its own BeginGamePlayTimer first, since the span is measured from the
    // last start.
    _gameplayDuration += _endTime - _startTime;
    TryShowInterstitial();
}

void AdManager::OnLevelComplete() {
    LevelEnded();
}
void AdManager::OnLevelFail() {
    LevelEnded();
}

// Decides at the end of a level whether an interstitial is due. For the first one, 6 s of play
// with 2 games is enough, and so is 10 s with 1 game. After that only play time counts: with a
// delay of 25, 24 s is too little and 25 s is due.
void AdManager::TryShowInterstitial() {
    bool due;
    if (_firstAdShown) {
        due = _gameplayDuration >= static_cast<float>(InterstitialDelay);
    } else {
        // Without an SDKManager the game count is 0, so only the play time can make the first ad
        // due.
        const int games = SDKManager::Instance ? SDKManager::Instance->totalGamesThisSession : 0;
        due = _gameplayDuration >= kFirstInterstitialSeconds || games >= kFirstInterstitialGames;
    }
    // If no ad is ready, nothing is shown and the play time stays, so the next level end tries
    // again.
    if (due) ShowInterstitial();
}

void AdManager::ResetGamePlayTimer() {
    _gameplayDuration = 0;
}

// ---- banner ----

void AdManager::InitializeBannerAds() {
    engine::AdMediation::CreateBanner(bannerAdUnitId, engine::BannerPosition::BottomCenter);
    engine::AdMediation::SetBannerExtraParameter(bannerAdUnitId, "adaptive_banner", "true");
    engine::AdMediation::SetBannerBackgroundColor(bannerAdUnitId, engine::Color(1, 1, 1, 1));
    Report(engine::AdAction::Request, engine::AdType::Banner);
}

void AdManager::OnBannerLoaded(const std::string&) {
    // A banner that loads before the consent is verified is not shown here; OnConsentVerified
    // shows it once advertising consent is given.
    if (shouldShowNonRewardedAds && GdprConsentManager::HasConsentVerified())
        engine::AdMediation::ShowBanner(bannerAdUnitId);
    Report(engine::AdAction::Loaded, engine::AdType::Banner);
}

void AdManager::ShowBanner() {
    if (!shouldShowNonRewardedAds) return;
    engine::AdMediation::ShowBanner(bannerAdUnitId);
    Report(engine::AdAction::Show, engine::AdType::Banner);
}

void AdManager::HideBanner() {
    engine::AdMediation::HideBanner(bannerAdUnitId);
}

void AdManager::SetShouldShowNonRewardedAds(bool shouldShow) {
    shouldShowNonRewardedAds = shouldShow;
    // SetAdDisplayStatus reads the flag when it runs, not now, so a flag switched off and on again
    // within the delay leaves the banner as it is. Switching the flag on shows no banner from
    // here.
    CallLater("SetAdDisplayStatus", kDisplayStatusDelay);
}

void AdManager::SetAdDisplayStatus() {
    if (!shouldShowNonRewardedAds) HideBanner();
}

bool AdManager::IsInternetAvaiable() {
    const auto r = engine::Application::internetReachability();
    return r == engine::NetworkReachability::ViaCarrier || r == engine::NetworkReachability::ViaLocalArea;
}

// ---- interstitial ----

bool AdManager::IsInterstitialAvailable() {
    return engine::AdMediation::IsInterstitialReady(interstitialAdUnitId);
}

// Does nothing when non-rewarded ads are off or no ad is ready; the returned reference gives the
// caller no sign of which it was.
AdManager& AdManager::ShowInterstitial() {
    if (shouldShowNonRewardedAds && engine::AdMediation::IsInterstitialReady(interstitialAdUnitId)) {
        engine::AdMediation::ShowInterstitial(interstitialAdUnitId);
        isInterstitialOnScreen = true;
    }
    return *this;
}

// There is one slot, so a new callback replaces the old one. It is not tied to a scene and stays
// set after it has run, so whatever it captures must live until it is replaced.
AdManager& AdManager::OnInterstitialDismissed(std::function<void(const std::string&)> callback) {
    OnInterstitialDismissedDelegate = std::move(callback);
    return *this;
}

AdManager& AdManager::OnInterstitialFailedToDisplay(std::function<void(const std::string&, int)> callback) {
    OnInterstitialFailedToDisplayDelegate = std::move(callback);
    return *this;
}

void AdManager::LoadInterstitial() {
    engine::AdMediation::LoadInterstitial(interstitialAdUnitId);
    Report(engine::AdAction::Request, engine::AdType::Interstitial);
}

void AdManager::OnInterstitialLoaded(const std::string&) {
    interstitialRetryAttempt = 0;
    Report(engine::AdAction::Loaded, engine::AdType::Interstitial);
}

void AdManager::OnInterstitialLoadFailed(const std::string&, int errorCode) {
    // Counted before the delay is computed, so the first failure waits 2 s, the second 4 s, and
    // the sixth and later ones 64 s. A successful load sets the count back to 0.
    ++interstitialRetryAttempt;
    CallLater("LoadInterstitial", RetryDelay(interstitialRetryAttempt));
    Report(engine::AdAction::FailedShow, engine::AdType::Interstitial, errorCode);
}

void AdManager::OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode) {
    // The callback runs while isInterstitialOnScreen is still true. A level it starts is therefore
    // marked as waiting for the ad, and FullscreenAdGone below restarts its clock.
    if (OnInterstitialFailedToDisplayDelegate) OnInterstitialFailedToDisplayDelegate(adUnitId, errorCode);
    LoadInterstitial();
    isInterstitialOnScreen = false;
    FullscreenAdGone();
    Report(engine::AdAction::FailedShow, engine::AdType::Interstitial, errorCode);
}

void AdManager::OnInterstitialHiddenEvent(const std::string& adUnitId) {
    if (OnInterstitialDismissedDelegate) OnInterstitialDismissedDelegate(adUnitId);
    LoadInterstitial();
    // Pacing starts over only after an ad that was really closed. A failed display keeps both the
    // play time and the rule for the first ad. The reset comes after the callback, so play time
    // the callback adds is dropped as well.
    _gameplayDuration = 0;
    _firstAdShown = true;
    isInterstitialOnScreen = false;
    FullscreenAdGone();
}

// ---- rewarded ----

bool AdManager::IsRewardedAvailable() {
    // Asking has a side effect: when no ad is ready, the question itself starts a load.
    if (engine::AdMediation::IsRewardedAdReady(rewardedAdUnitId)) return true;
    // A retry already scheduled keeps its waiting time. Otherwise this call is what resumes
    // loading after a failure without a connection, which schedules no retry; LoadRewardedAd
    // ignores it while a request is open.
    if (!IsCallPending("LoadRewardedAd")) LoadRewardedAd();
    return false;
}

AdManager& AdManager::ShowRewarded() {
    if (engine::AdMediation::IsRewardedAdReady(rewardedAdUnitId)) {
        // The state is set before the call to the service, so that an event raised during that
        // call already finds the show open. A reward that arrived with rewardedShowOpen_ still
        // false would be dropped.
        rewardedLoadInFlight_ = false;
        rewardedShowOpen_ = true;
        rewardedShowPaid_ = false;
        rewardedOnScreen_ = true;
        engine::AdMediation::ShowRewardedAd(rewardedAdUnitId);
    } else if (OnRewardedAdNotAvailableDelegate && SlotFresh(notAvailableSlotGeneration_, "not-available")) {
        OnRewardedAdNotAvailableDelegate();
    }
    return *this;
}

AdManager& AdManager::OnRewardedAdReceivedReward(
    std::function<void(const std::string&, const engine::AdReward&)> callback) {
    OnRewardedAdReceivedRewardDelegate = std::move(callback);
    // Remembers the scene generation in which the callback was set. Set at generation 3, it is no
    // longer called once a scene change has made it 4. The other rewarded slots are stamped the
    // same way.
    rewardSlotGeneration_ = sceneGeneration_;
    return *this;
}

AdManager& AdManager::OnRewardedAdDismissed(std::function<void(const std::string&)> callback) {
    OnRewardedDismissedDelegate = std::move(callback);
    dismissedSlotGeneration_ = sceneGeneration_;
    return *this;
}

AdManager& AdManager::OnRewardedAdFailedToDisplay(std::function<void(const std::string&, int)> callback) {
    OnRewardedFailedToDisplayDelegate = std::move(callback);
    failedSlotGeneration_ = sceneGeneration_;
    return *this;
}

AdManager& AdManager::OnRewardedNotAvailable(std::function<void()> callback) {
    OnRewardedAdNotAvailableDelegate = std::move(callback);
    notAvailableSlotGeneration_ = sceneGeneration_;
    return *this;
}

void AdManager::LoadRewardedAd() {
    // Allows one request at a time. Every event that ends a load or a show must clear the flag, or
    // no rewarded ad would be requested again.
    if (rewardedLoadInFlight_) return;
    rewardedLoadInFlight_ = true;
    engine::AdMediation::LoadRewardedAd(rewardedAdUnitId);
    Report(engine::AdAction::Request, engine::AdType::RewardedVideo);
}

void AdManager::OnRewardedLoaded(const std::string&) {
    rewardedLoadInFlight_ = false;
    rewardedRetryAttempt = 0;
    Report(engine::AdAction::Loaded, engine::AdType::RewardedVideo);
}

void AdManager::OnRewardedLoadFailed(const std::string&, int errorCode) {
    // Cleared before the retry is scheduled; otherwise the delayed LoadRewardedAd would return at
    // its first check.
    rewardedLoadInFlight_ = false;
    ++rewardedRetryAttempt;
    // Without a connection no retry is queued, and the next IsRewardedAvailable asks again. The
    // failure still counts, so the first retry after it waits longer.
    if (IsInternetAvaiable()) CallLater("LoadRewardedAd", RetryDelay(rewardedRetryAttempt));
    Report(engine::AdAction::FailedShow, engine::AdType::RewardedVideo, errorCode);
}

void AdManager::OnRewardedFailedToDisplay(const std::string& adUnitId, int errorCode) {
    rewardedShowOpen_ = false;
    rewardedOnScreen_ = false;
    // The unit is free again (a load asked for while it was shown or ready got no answer).
    rewardedLoadInFlight_ = false;
    FullscreenAdGone();
    if (OnRewardedFailedToDisplayDelegate && SlotFresh(failedSlotGeneration_, "failed-to-display"))
        OnRewardedFailedToDisplayDelegate(adUnitId, errorCode);
    // If the callback has already started a load, for example through IsRewardedAvailable, the
    // in-flight flag turns this into a no-op.
    LoadRewardedAd();
    Report(engine::AdAction::FailedShow, engine::AdType::RewardedVideo, errorCode);
}

void AdManager::OnRewardedReceivedReward(const std::string& adUnitId, const engine::AdReward& reward) {
    // A show pays at most once. OnRewardedHidden leaves rewardedShowOpen_ set, so a reward that
    // arrives after the ad has closed is still paid, while a second one for the same show is
    // dropped.
    if (!rewardedShowOpen_ || rewardedShowPaid_) {
        engine::LogWarning("ads: a reward event without a rewarded show awaiting it was dropped");
        return;
    }
    // Marked before the callback runs, so a further reward event raised from inside it is dropped
    // too.
    rewardedShowPaid_ = true;
    if (OnRewardedAdReceivedRewardDelegate && SlotFresh(rewardSlotGeneration_, "reward"))
        OnRewardedAdReceivedRewardDelegate(adUnitId, reward);
    Report(engine::AdAction::RewardReceived, engine::AdType::RewardedVideo);
}

void AdManager::OnRewardedHidden(const std::string& adUnitId) {
    rewardedOnScreen_ = false;
    // A load requested during the show may have left the flag set, which would make the
    // LoadRewardedAd below return without asking.
    rewardedLoadInFlight_ = false;
    // The on-screen flag is already down and the clock restarted before the callback runs, so a
    // level started by the callback does not wait for this ad.
    FullscreenAdGone();
    // The screen that asked has usually gone by now: it paid at the reward and loaded the next level
    // while the ad waited for its close button. Its dismissed callback is then simply not called.
    if (OnRewardedDismissedDelegate && dismissedSlotGeneration_ == sceneGeneration_)
        OnRewardedDismissedDelegate(adUnitId);
    LoadRewardedAd();
}

// ---- helpers ----

bool AdManager::SlotFresh(int setIn, const char* what) const {
    // Compares for equality, so a single scene change is enough to make a slot stale, even if the
    // same scene was loaded again.
    if (setIn == sceneGeneration_) return true;
    engine::LogWarning(std::string("ads: the rewarded ") + what +
                       " callback was registered by a screen that has gone; not called");
    return false;
}

float AdManager::RetryDelay(int attempt) {
    // Doubles with each attempt: 1 gives 2 s, 3 gives 8 s, and from 6 on it stays at 64 s. The
    // clamp also keeps the shift within the range of int however long the failures go on.
    return static_cast<float>(1 << std::clamp(attempt, 0, kMaxBackoffExponent));
}

void AdManager::Report(engine::AdAction action, engine::AdType type) {
    engine::Analytics::NewAdEvent(action, type, AdNetworkName, PlacementOf(type));
}

void AdManager::Report(engine::AdAction action, engine::AdType type, int errorCode) {
    engine::Analytics::NewAdEvent(action, type, AdNetworkName, PlacementOf(type),
                                  GetLatestAdError(errorCode));
}

engine::AdError AdManager::GetLatestAdError(int errorCode) {
    switch (errorCode) {
    case engine::AdMediation::kErrorUnspecified:
        return engine::AdError::Undefined;
    case engine::AdMediation::kErrorNoFill:
        return engine::AdError::NoFill;
    case engine::AdMediation::kErrorNoNetwork:
        return engine::AdError::Offline;
    case engine::AdMediation::kErrorAdLoadFailed:
        return engine::AdError::UnableToPrecache;
    // Codes not listed above become Unknown, which stays distinct from the service's own
    // unspecified error.
    default:
        return engine::AdError::Unknown;
    }
}

} // namespace Quorvex
