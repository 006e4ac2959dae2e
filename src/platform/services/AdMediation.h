#pragma once
// The advertisement-mediation service: its key and initialisation (asynchronous; the initialised event
// reports whether the player's region needs a consent dialog), the user's consent, and the banner,
// interstitial and rewarded formats with their events. Events are raised on the main thread.
//
// The local implementation is an ad network on this machine that behaves like a remote one and can be
// scripted into every outcome (SetScript, `--ads` on the command line):
// - Initialize: the initialised event follows kInitSeconds later, carrying the configured consent-dialog
//   state ("ads/consentDialogState" in services.json: "applies", "not-applies" or "unknown"; overridden
//   by SetConsentDialogState) and country code ("ads/countryCode").
// - A load is answered kLoadSeconds later: the unit becomes ready (loaded event) or the load fails
//   (load-failed event with the error code of the mode). A load asked for while the unit is loading,
//   ready or on screen is ignored.
// - A show puts a full-screen ad on screen at once; the next tick raises displayed (with a revenue
//   report) or display failed. A displayed ad counts down (kInterstitialSeconds, kRewardedSeconds); a
//   rewarded ad grants its reward when the countdown ends. Then the close button is offered (CloseAd).
//   With auto close (the default; the window turns it off and draws the close button instead) the ad
//   closes itself when its countdown ends. A show of an ad that is not ready, or over another
//   full-screen ad, fails at the next tick (display failed).
// - While a full-screen ad is on screen the game receives no pointer input (PointerDispatcher blocks).
// - The banner loads when it is created; once loaded and shown it is a strip at the bottom of the screen.
// The network keeps unscaled game time: it does not stand still while the game is paused. Its clock is
// an object kept across scene loads; when the engine tears everything down (a restart) the network
// forgets what it had loaded or on screen, keeping its script.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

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

enum class AdFormat { Banner, Interstitial, Rewarded };
// Idle: never loaded; Failed: the last load failed (it stays so until the next load).
enum class AdUnitState { Idle, Loading, Ready, Showing, Failed };
enum class BannerPosition { TopCenter, BottomCenter };

// How the local network answers. Fill: everything fills and displays. NoFill: every load fails with no
// fill. Fail: loads fill, every display fails. Offline: no network; loads fail with the no-network code
// and the device reports no reachability.
enum class AdNetworkMode { Fill, NoFill, Fail, Offline };
// The fate of one rewarded ad, for testers: reward then hidden; hidden then reward; closed before the
// end of its countdown, no reward; the reward event delivered twice, then hidden; display failure; no
// fill (the load fails, so the ad is not ready).
enum class RewardedOutcome { RewardClose, CloseReward, Close, RewardRewardClose, DisplayFail, NoFill };

struct AdNetworkScript {
    AdNetworkMode mode = AdNetworkMode::Fill;
    // Consumed one per rewarded load that the network takes on; once used up, rewarded ads behave as
    // the mode says (RewardClose in Fill mode).
    std::vector<RewardedOutcome> rewarded;
};

// One ad unit as the mediation debugger lists it.
struct AdUnitInfo {
    std::string adUnitId;
    AdFormat format = AdFormat::Banner;
    AdUnitState state = AdUnitState::Idle;
    int lastErrorCode = 0;      // of the last failed load or display; 0 when none
    int retryCount = 0;         // consecutive failed loads
    int loads = 0, shows = 0;   // loads taken on, shows asked for
    bool bannerVisible = false; // banner: shown (drawn once loaded)
};

// What the network decided for one load or show it took on. A recording notes each decision; a replay
// hands the recorded ones back, so the ads answer as they did (see AdMediation::SetDecisionHook).
struct AdDecision {
    enum class Kind { Load, Show };
    Kind kind = Kind::Load;
    std::string adUnitId;
    bool fill = true;  // load: the unit becomes ready (else the load fails with errorCode)
    int errorCode = 0; // load
    RewardedOutcome outcome = RewardedOutcome::RewardClose; // rewarded load, and show
    bool failDisplay = false;                               // show
};

// The full-screen ad on screen, for the overlay that draws it.
struct FullscreenAdView {
    std::string adUnitId;
    AdFormat format = AdFormat::Interstitial;
    bool displayed = false;     // false until the next tick answers the show
    double secondsLeft = 0;     // of the countdown
    double seconds = 0;         // the whole countdown
    bool closeOffered = false;  // the countdown is over: the close button shows
    bool rewardGranted = false; // rewarded: the reward event has been raised
    AdReward reward;
};

// The banner as drawn: loaded and shown.
struct BannerView {
    std::string adUnitId;
    BannerPosition position = BannerPosition::BottomCenter;
    Color background{1, 1, 1, 1};
};

class AdMediation {
public:
    // The service's error codes.
    static constexpr int kErrorUnspecified = -1;
    static constexpr int kErrorNoFill = 204;
    static constexpr int kErrorNoNetwork = -1009;
    static constexpr int kErrorAdLoadFailed = -5001;
    static constexpr int kErrorDisplayFailed = -4205;
    static constexpr int kErrorFullscreenAdAlreadyShowing = -23;

    // The local network's timing, in seconds.
    static constexpr double kInitSeconds = 0.3;
    static constexpr double kLoadSeconds = 1.0;
    static constexpr double kFailSeconds = 0.5;
    static constexpr double kInterstitialSeconds = 5.0;
    static constexpr double kRewardedSeconds = 8.0;

    // ---- initialisation and consent ----
    static void SetSdkKey(const std::string& key);
    // Starts the service; the initialised event follows (once per Reset; a second call is ignored).
    static void Initialize();
    static bool IsInitialized();
    // Raised once the service has initialised, with the configured consent-dialog state and country.
    static Event<const SdkConfiguration&>& OnSdkInitialized();
    // The consent-dialog state the initialised event reports (default from the service configuration).
    static void SetConsentDialogState(ConsentDialogState state);
    static ConsentDialogState GetConsentDialogState();
    static void SetHasUserConsent(bool consent);
    static bool HasUserConsent();

    // ---- banner ----
    // Creates the banner for the unit and starts loading it.
    static void CreateBanner(const std::string& adUnitId, BannerPosition position);
    static void SetBannerExtraParameter(const std::string& adUnitId, const std::string& name,
                                        const std::string& value);
    static std::string BannerExtraParameter(const std::string& adUnitId, const std::string& name);
    static void SetBannerBackgroundColor(const std::string& adUnitId, Color color);
    // Shown banners are drawn once loaded (a show before the load, or before the banner is created,
    // takes effect then).
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);

    // ---- interstitial and rewarded ----
    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId);
    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId);

    // ---- events ----
    // The events of one format: (ad unit id) unless noted. The banner has loaded, loadFailed, clicked,
    // revenuePaid, expanded and collapsed; interstitials every event but expanded, collapsed and
    // receivedReward; rewarded ads every event but expanded and collapsed.
    struct FormatEvents {
        Event<const std::string&> loaded;
        Event<const std::string&, int> loadFailed; // (ad unit id, error code)
        Event<const std::string&> displayed;
        Event<const std::string&, int> displayFailed; // (ad unit id, error code)
        Event<const std::string&> clicked;
        Event<const std::string&> revenuePaid;
        Event<const std::string&> hidden;
        Event<const std::string&> expanded;
        Event<const std::string&> collapsed;
        Event<const std::string&, const AdReward&> receivedReward;
        std::size_t Count() const;
    };
    static FormatEvents& BannerEvents();
    static FormatEvents& InterstitialEvents();
    static FormatEvents& RewardedEvents();
    // Every impression's revenue report (analytics subscribes to it).
    static Event<const AdImpression&>& OnAdRevenuePaid();

    // ---- the mediation debugger ----
    // Opens the debugger window (drawn by the window; headless it logs the units). While shown it is
    // one of the ClosableWindows, so Esc closes it like every other window.
    static void ShowMediationDebugger();
    static void HideMediationDebugger();
    static bool IsMediationDebuggerShown();
    // Every ad unit the game has used, in the order first used.
    static std::vector<AdUnitInfo> Units();

    // ---- the local network ----
    // Parses a `--ads` value: "fill", "nofill", "fail", "offline", or a comma-separated list of rewarded
    // outcomes ("reward-close", "close-reward", "close", "reward-reward-close", "display-fail",
    // "nofill"). nullopt with `error` set when it is neither.
    static std::optional<AdNetworkScript> ParseScript(const std::string& text, std::string& error);
    // Offline also makes the device report no reachability (and the other modes restore it).
    static void SetScript(const AdNetworkScript& script);
    static const AdNetworkScript& Script();
    static const char* Name(AdNetworkMode mode);
    static const char* Name(AdFormat format);
    static const char* Name(AdUnitState state);
    static const char* Name(RewardedOutcome outcome);

    // The ad on screen and the banner, for the overlay.
    static std::optional<FullscreenAdView> FullscreenAd();
    static bool IsFullscreenAdOnScreen();
    static std::optional<BannerView> VisibleBanner();
    // The close button (once offered): hidden event (and, for a "close-reward" ad, the reward after it).
    static void CloseAd();
    // A press on the ad or on the banner: clicked event.
    static void ClickAd();
    static void ClickBanner();
    static void SetAutoClose(bool autoClose);
    static bool AutoClose();
    // Every decision goes through the hook, which returns the decision to take (the script's own, or a
    // replay's recorded one); nullptr: the script decides. Kept across Reset.
    static void SetDecisionHook(std::function<AdDecision(const AdDecision& scripted)> hook);
    // Advances the network to the current time: called once a frame by the network's own clock object
    // (made on first use, kept across scene loads), or directly by tests.
    static void Tick();

    // ---- test hooks ----
    // Makes every interstitial unit ready at once (or takes a ready one back).
    static void SetInterstitialReady(bool ready);
    static void SetRewardedReady(bool ready);
    static bool IsInterstitialOnScreen();
    // The interstitial on screen closes now (hidden event), whatever its countdown.
    static void CloseInterstitial();
    // The interstitial on screen fails to display now: display-failed event with `errorCode`.
    static void FailInterstitialDisplay(int errorCode = kErrorDisplayFailed);
    static int interstitialShowCount();
    static int interstitialLoadCount();
    static int rewardedShowCount();
    static int rewardedLoadCount();
    // Back to nothing initialised, loaded or on screen, the Fill script, auto close on, counts zero, the
    // configured consent-dialog state; subscribers stay.
    static void Reset();
};

} // namespace engine
