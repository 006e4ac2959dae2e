#include "services/AdManager.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/services/AdMediation.h"
#include "platform/services/ServiceConfig.h"
#include "platform/storage/Settings.h"
#include "services/SDKManager.h"

namespace Quorvex {
namespace {
constexpr const char* kPlacementInterstitial = "interstitial";
constexpr float kFirstInterstitialSeconds = 10.0f;
constexpr int kFirstInterstitialGames = 2;
} // namespace

AdManager::AdManager()
    : interstitialAdUnitId(engine::ServiceConfig::String("ads/interstitialAdUnitId")),
      bannerAdUnitId(engine::ServiceConfig::String("ads/bannerAdUnitId")),
      rewardedAdUnitId(engine::ServiceConfig::String("ads/rewardedAdUnitId")) {
    if (AdNetworkName.empty()) AdNetworkName = engine::ServiceConfig::String("ads/networkName");
    RegisterCall("LoadInterstitial", [this] { LoadInterstitial(); });
}

void AdManager::OnCreate() {
    if (!Instance) {
        Instance = this;
        isPrimary_ = true;
        engine::SceneObject::KeepAcrossScenes(object());
    } else {
        engine::SceneObject::Destroy(object());
    }
    InterstitialDelay = engine::Settings::GetInt("int_ad_delay", 25);
}

void AdManager::OnEnable() {
    if (!isPrimary_) return;
    displayedSubscription_ = engine::AdMediation::OnInterstitialDisplayed().Subscribe(
        [this](const std::string& id) { OnInterstitialDisplayedEvent(id); });
    displayFailedSubscription_ = engine::AdMediation::OnInterstitialDisplayFailed().Subscribe(
        [this](const std::string& id, int code) { OnInterstitialAdFailedToDisplayEvent(id, code); });
    hiddenSubscription_ = engine::AdMediation::OnInterstitialHidden().Subscribe(
        [this](const std::string& id) { OnInterstitialHiddenEvent(id); });
}

void AdManager::OnDisable() {
    if (displayedSubscription_)
        engine::AdMediation::OnInterstitialDisplayed().Unsubscribe(displayedSubscription_);
    if (displayFailedSubscription_)
        engine::AdMediation::OnInterstitialDisplayFailed().Unsubscribe(displayFailedSubscription_);
    if (hiddenSubscription_) engine::AdMediation::OnInterstitialHidden().Unsubscribe(hiddenSubscription_);
    displayedSubscription_ = displayFailedSubscription_ = hiddenSubscription_ = 0;
}

void AdManager::Start() {
    if (!isPrimary_) return;
    InterstitialDelay = engine::Settings::GetInt("int_ad_delay", 25);
}

// ---- pacing ----

void AdManager::BeginGamePlayTimer() {
    _startTime = static_cast<float>(engine::Time::now());
}

void AdManager::LevelEnded() {
    _endTime = static_cast<float>(engine::Time::now());
    _gameplayDuration += _endTime - _startTime;
    TryShowInterstitial();
}

void AdManager::OnLevelComplete() {
    LevelEnded();
}
void AdManager::OnLevelFail() {
    LevelEnded();
}

void AdManager::TryShowInterstitial() {
    bool due;
    if (_firstAdShown) {
        due = _gameplayDuration >= static_cast<float>(InterstitialDelay);
    } else {
        const int games = SDKManager::Instance ? SDKManager::Instance->totalGamesThisSession : 0;
        due = _gameplayDuration >= kFirstInterstitialSeconds || games >= kFirstInterstitialGames;
    }
    if (due) ShowInterstitial();
}

void AdManager::ResetGamePlayTimer() {
    _gameplayDuration = 0;
}

// ---- interstitial ----

bool AdManager::IsInterstitialAvailable() {
    return engine::AdMediation::IsInterstitialReady(interstitialAdUnitId);
}

AdManager& AdManager::ShowInterstitial() {
    if (shouldShowNonRewardedAds && engine::AdMediation::IsInterstitialReady(interstitialAdUnitId)) {
        isInterstitialOnScreen = true;
        engine::AdMediation::ShowInterstitial(interstitialAdUnitId);
    }
    return *this;
}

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
    engine::Analytics::NewAdEvent(engine::AdAction::Request, engine::AdType::Interstitial, AdNetworkName,
                                  kPlacementInterstitial);
}

void AdManager::OnInterstitialDisplayedEvent(const std::string&) {
    engine::Analytics::NewAdEvent(engine::AdAction::Show, engine::AdType::Interstitial, AdNetworkName,
                                  kPlacementInterstitial);
}

void AdManager::OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode) {
    if (OnInterstitialFailedToDisplayDelegate) OnInterstitialFailedToDisplayDelegate(adUnitId, errorCode);
    LoadInterstitial();
    isInterstitialOnScreen = false;
    engine::Analytics::NewAdEvent(engine::AdAction::FailedShow, engine::AdType::Interstitial, AdNetworkName,
                                  kPlacementInterstitial, GetLatestAdError(errorCode));
}

void AdManager::OnInterstitialHiddenEvent(const std::string& adUnitId) {
    if (OnInterstitialDismissedDelegate) OnInterstitialDismissedDelegate(adUnitId);
    LoadInterstitial();
    _gameplayDuration = 0;
    _firstAdShown = true;
    isInterstitialOnScreen = false;
}

// ---- rewarded ----
// The ad network does not deliver rewarded advertisements yet: nothing is ever ready.

bool AdManager::IsRewardedAvailable() {
    return false;
}

AdManager& AdManager::ShowRewarded() {
    if (OnRewardedAdNotAvailableDelegate) OnRewardedAdNotAvailableDelegate();
    return *this;
}

AdManager& AdManager::OnRewardedAdReceivedReward(
    std::function<void(const std::string&, const engine::AdReward&)> callback) {
    OnRewardedAdReceivedRewardDelegate = std::move(callback);
    return *this;
}

AdManager& AdManager::OnRewardedAdDismissed(std::function<void(const std::string&)> callback) {
    OnRewardedDismissedDelegate = std::move(callback);
    return *this;
}

AdManager& AdManager::OnRewardedAdFailedToDisplay(std::function<void(const std::string&, int)> callback) {
    OnRewardedFailedToDisplayDelegate = std::move(callback);
    return *this;
}

AdManager& AdManager::OnRewardedNotAvailable(std::function<void()> callback) {
    OnRewardedAdNotAvailableDelegate = std::move(callback);
    return *this;
}

void AdManager::LoadRewardedAd() {}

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
    default:
        return engine::AdError::Unknown;
    }
}

} // namespace Quorvex
