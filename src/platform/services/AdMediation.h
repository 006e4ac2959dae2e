#pragma once
// The advertisement-mediation service, as far as the game uses it today: interstitial readiness,
// load and show, the interstitial's display events, and impression-level revenue reports.
//
// The local implementation is a stand-in ad network: nothing is ever ready unless a test or the
// command line scripts it (SetInterstitialReady). A shown interstitial stays on screen until
// CloseInterstitial or FailInterstitialDisplay is called; each raises the matching event at once.
// Events are raised on the main thread.
#include <string>

#include "platform/engine/Event.h"

namespace engine {

// One impression's revenue report.
struct AdImpression {
    std::string adUnitId;
    std::string adFormat;
    std::string networkName;
    std::string placement;
    double revenue = 0;
};

// What a rewarded advertisement grants.
struct AdReward {
    std::string label;
    int amount = 0;
};

// Whether the player's region requires a consent dialog, as the service reports it when initialised.
enum class ConsentDialogState { Unknown, Applies, DoesNotApply };

// What the service's initialised event delivers.
struct SdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Applies;
    std::string countryCode;
};

class AdMediation {
public:
    // The service's error codes.
    static constexpr int kErrorUnspecified = -1;
    static constexpr int kErrorNoFill = 204;
    static constexpr int kErrorNoNetwork = -1009;
    static constexpr int kErrorAdLoadFailed = -5001;
    static constexpr int kErrorDisplayFailed = -4205;

    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsInterstitialReady(const std::string& adUnitId);
    // Shows a ready interstitial (an unready one is ignored with a warning).
    static void ShowInterstitial(const std::string& adUnitId);

    // (ad unit id)
    static Event<const std::string&>& OnInterstitialDisplayed();
    // (ad unit id, error code)
    static Event<const std::string&, int>& OnInterstitialDisplayFailed();
    // (ad unit id)
    static Event<const std::string&>& OnInterstitialHidden();
    static Event<const AdImpression&>& OnAdRevenuePaid();
    // Raised once the service has initialised (asynchronously, after Initialize).
    static Event<const SdkConfiguration&>& OnSdkInitialized();

    // The mediation debugger: a window listing the ad units and their state.
    static void ShowMediationDebugger();

    // ---- the local stand-in ----
    // Makes every interstitial ad unit ready (or not). A show uses up the ready ad.
    static void SetInterstitialReady(bool ready);
    static bool IsInterstitialOnScreen();
    // A show raises the displayed event and a revenue report at once.
    // Closes the interstitial on screen: hidden event.
    static void CloseInterstitial();
    // The interstitial on screen fails to display: display-failed event with `errorCode`.
    static void FailInterstitialDisplay(int errorCode = kErrorDisplayFailed);
    static int interstitialShowCount();
    static int interstitialLoadCount();
    // Back to nothing ready, nothing on screen, counts zero; subscribers stay.
    static void Reset();
};

} // namespace engine
