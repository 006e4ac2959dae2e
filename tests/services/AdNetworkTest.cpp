// The ad manager on the local ad network: the three formats' life cycles with their analytics steps,
// load retries, the banner and consent, non-rewarded ads off, every scripted rewarded outcome with its
// payouts, rewards for screens that have gone, the covered game's input, and the `--ads` values.
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Pointer.h"
#include "platform/services/AdMediation.h"
#include "platform/services/ServiceConfig.h"
#include "platform/ui/ClosableWindows.h"
#include "services/AdManager.h"
#include "services/GdprConsentManager.h"
#include "services/SDKManager.h"
#include "services/ServiceObjects.h"

using engine::AdMediation;
using Quorvex::AdManager;

namespace {

// Initialised 1.3 s after the first frame, loads answered a second later.
constexpr double kLoadedBy = 3.0;

class AdNetwork : public ServicesTest {
protected:
    void UseScript(const std::string& text) {
        std::string error;
        auto script = AdMediation::ParseScript(text, error);
        ASSERT_TRUE(script) << error;
        AdMediation::SetScript(*script);
    }
    // The ad analytics records from `from` on, as "action/type" (and "/error" on failures); only those
    // of `type` when one is given.
    std::vector<std::string> Steps(std::size_t from = 0, const std::string& type = "") const {
        std::vector<std::string> out;
        const auto events = FileEvents("ad");
        for (std::size_t i = from; i < events.size(); ++i) {
            const auto& e = events[i];
            if (!type.empty() && e["type"] != type) continue;
            EXPECT_EQ(e["network"], AdManager::AdNetworkName);
            std::string step = e["action"].get<std::string>() + "/" + e["type"].get<std::string>();
            if (e.contains("error")) step += std::string("/") + e["error"].get<std::string>();
            out.push_back(step);
        }
        return out;
    }
    std::size_t StepCount() const { return FileEvents("ad").size(); }
    // As in the window (a full-screen ad waits for its close button), with the rewarded outcomes of
    // `script`: the game booted with its ads loaded, then the win screen.
    void OnTheWinScreenInTheWindow(const std::string& script) {
        UseScript(script);
        AdMediation::SetAutoClose(false);
        StoreConsent(true);
        Boot();
        Seconds(kLoadedBy);
        engine::SceneManager::LoadScene("Win");
        Frames(2);
    }
    // Runs frames until `count()` reaches `n` (at most `limit` seconds); the game time of each rise.
    template <class F> std::vector<double> RiseTimes(F count, int n, double limit) {
        std::vector<double> times;
        int seen = count();
        const double end = engine::Time::now() + limit;
        while (static_cast<int>(times.size()) < n && engine::Time::now() < end) {
            Frames(1);
            for (; seen < count(); ++seen)
                times.push_back(engine::Time::now());
        }
        return times;
    }
};

TEST_F(AdNetwork, FillModeLoadsShowsAndReloads) {
    StoreConsent(true);
    Boot();
    auto& ads = *AdManager::Instance;
    Seconds(kLoadedBy);
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"request/banner", "request/interstitial", "request/rewarded_video",
                                        "loaded/banner", "loaded/interstitial", "loaded/rewarded_video"}));
    EXPECT_TRUE(AdMediation::HasUserConsent());
    const auto banner = AdMediation::VisibleBanner();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->adUnitId, ads.bannerAdUnitId);
    EXPECT_EQ(banner->position, engine::BannerPosition::BottomCenter);
    EXPECT_EQ(banner->background.r + banner->background.g + banner->background.b, 3.0f);
    EXPECT_EQ(AdMediation::BannerExtraParameter(ads.bannerAdUnitId, "adaptive_banner"), "true");

    std::vector<std::string> dismissed;
    ads.OnInterstitialDismissed([&](const std::string& id) { dismissed.push_back(id); });
    Quorvex::SDKManager::Instance->OnLevelStart(1);
    Seconds(12);
    const std::size_t atEnd = StepCount();
    Quorvex::SDKManager::Instance->OnLevelComplete(1);
    EXPECT_TRUE(ads.isInterstitialOnScreen);
    EXPECT_TRUE(engine::PointerDispatcher::IsBlocked());
    Seconds(AdMediation::kInterstitialSeconds + 0.1); // closes itself headless
    EXPECT_FALSE(ads.isInterstitialOnScreen);
    EXPECT_FALSE(engine::PointerDispatcher::IsBlocked());
    EXPECT_EQ(ads._gameplayDuration, 0);
    EXPECT_TRUE(ads._firstAdShown);
    EXPECT_EQ(dismissed, std::vector<std::string>{ads.interstitialAdUnitId});
    Seconds(AdMediation::kLoadSeconds + 0.1);
    EXPECT_EQ(Steps(atEnd),
              (std::vector<std::string>{"show/interstitial", "request/interstitial", "loaded/interstitial"}));
    EXPECT_EQ(FileEvents("impression").size(), 1u);
    EXPECT_TRUE(ads.IsInterstitialAvailable());
}

// Six failed loads in a row are retried after 2, 4, 8, 16, 32 and 64 s, the seventh after 64 s again;
// a load that fills resets the sequence. Rewarded retries only while the device reports a network.
TEST_F(AdNetwork, FailedLoadsRetryWithGrowingDelays) {
    UseScript("nofill");
    StoreConsent(true);
    Boot();
    auto& ads = *AdManager::Instance;
    const auto loads = RiseTimes([] { return AdMediation::interstitialLoadCount(); }, 8, 400);
    ASSERT_EQ(loads.size(), 8u);
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(loads[i + 1] - loads[i] - AdMediation::kFailSeconds, expected[i], 0.05)
            << "failure " << i + 1;
    EXPECT_EQ(ads.interstitialRetryAttempt, 7);
    EXPECT_EQ(ads.rewardedRetryAttempt, 7);
    for (const auto& u : AdMediation::Units()) {
        EXPECT_EQ(u.lastErrorCode, AdMediation::kErrorNoFill) << u.adUnitId;
        EXPECT_EQ(u.retryCount, u.format == engine::AdFormat::Banner ? 1 : 7) << u.adUnitId;
    }

    // The eighth load is under way and fails too; the ninth, 64 s later, fills and resets the count.
    UseScript("fill");
    Seconds(AdMediation::kFailSeconds + 64 + AdMediation::kLoadSeconds + 0.1);
    ASSERT_EQ(ads.interstitialRetryAttempt, 0);
    ASSERT_TRUE(ads.IsInterstitialAvailable());
    UseScript("nofill");
    ads.ShowInterstitial();
    AdMediation::CloseInterstitial(); // reloads at once: fails, retried 2 s later
    const double closed = engine::Time::now();
    const auto after = RiseTimes([] { return AdMediation::interstitialLoadCount(); }, 1, 10);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(after[0] - closed, AdMediation::kFailSeconds + 2, 0.05);
    EXPECT_EQ(ads.interstitialRetryAttempt, 1);
    EXPECT_EQ(AdManager::RetryDelay(1), 2.0f);
    EXPECT_EQ(AdManager::RetryDelay(40), 64.0f);
}

TEST_F(AdNetwork, RewardedRetriesOnlyWithANetwork) {
    struct Row {
        engine::NetworkReachability reach;
        bool retried;
    };
    for (const Row row : {Row{engine::NetworkReachability::NotReachable, false},
                          Row{engine::NetworkReachability::ViaCarrier, true},
                          Row{engine::NetworkReachability::ViaLocalArea, true}}) {
        SCOPED_TRACE(static_cast<int>(row.reach));
        UseScript("nofill");
        engine::Application::SetInternetReachability(row.reach);
        Boot();
        auto& ads = *AdManager::Instance;
        Seconds(kLoadedBy);
        EXPECT_EQ(AdManager::IsInternetAvaiable(), row.retried);
        EXPECT_EQ(ads.IsCallPending("LoadRewardedAd"), row.retried);
        EXPECT_TRUE(ads.IsCallPending("LoadInterstitial")); // regardless of the network
        // A screen's question starts a load unless a retry is already scheduled.
        const int before = AdMediation::rewardedLoadCount();
        EXPECT_FALSE(ads.IsRewardedAvailable());
        EXPECT_EQ(AdMediation::rewardedLoadCount() - before, row.retried ? 0 : 1);
        Restart();
    }
}

TEST_F(AdNetwork, OfflineModeFailsWithTheNoNetworkCode) {
    UseScript("offline");
    StoreConsent(true);
    Boot();
    Seconds(kLoadedBy + 60);
    const auto steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "request/rewarded_video"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "failed_show/rewarded_video/offline"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "failed_show/banner/offline"), 1);
    EXPECT_GE(std::count(steps.begin(), steps.end(), "failed_show/interstitial/offline"), 5);
    EXPECT_FALSE(AdMediation::VisibleBanner());
}

// A banner that loads shows by itself only once a decision is stored; the consent event shows it when
// it grants advertising, and tells the service "no consent" when it does not.
TEST_F(AdNetwork, BannerWaitsForAConsentDecision) {
    struct Row {
        const char* name;
        int stored;     // -1: no decision; else the stored advertising consent
        int eventGrant; // -1: no event; else the event's advertising consent
        bool visible;
        bool userConsent;
    };
    const Row rows[] = {
        {"undecided", -1, -1, false, false},
        {"undecided_then_granted", -1, 1, true, true},
        {"undecided_then_refused", -1, 0, false, false},
        {"stored_refused", 0, -1, true, false},
        {"stored_granted", 1, -1, true, true},
        // Withdrawn in the consent settings: the service hears it at once, not at the next launch.
        {"stored_granted_then_withdrawn", 1, 0, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored >= 0) StoreConsent(true, row.stored == 1);
        Boot();
        Seconds(kLoadedBy);
        if (row.eventGrant >= 0)
            Quorvex::GdprConsentManager::OnGdprConsentVerified.Raise(
                Quorvex::ConsentInfo(Quorvex::ConsentState::Applies, true, true, row.eventGrant == 1));
        EXPECT_EQ(AdMediation::VisibleBanner().has_value(), row.visible);
        EXPECT_EQ(AdMediation::HasUserConsent(), row.userConsent);
        Restart();
    }
}

TEST_F(AdNetwork, NonRewardedAdsOff) {
    StoreConsent(true);
    Boot();
    auto& ads = *AdManager::Instance;
    ads.shouldShowNonRewardedAds = false; // before the network starts
    Seconds(kLoadedBy);
    const auto units = AdMediation::Units();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].format, engine::AdFormat::Rewarded);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"request/rewarded_video", "loaded/rewarded_video"}));
    ads.ShowBanner(); // off: nothing, not even a report
    EXPECT_FALSE(AdMediation::VisibleBanner());
    EXPECT_EQ(StepCount(), 2u);
    ASSERT_TRUE(ads.IsRewardedAvailable());
    ads.ShowRewarded();
    EXPECT_TRUE(AdMediation::IsFullscreenAdOnScreen());
}

TEST_F(AdNetwork, TurningNonRewardedAdsOffHidesTheBannerAfterAFifthOfASecond) {
    StoreConsent(true);
    Boot();
    Seconds(kLoadedBy);
    auto& ads = *AdManager::Instance;
    ASSERT_TRUE(AdMediation::VisibleBanner());
    ads.SetShouldShowNonRewardedAds(false);
    Seconds(0.15);
    EXPECT_TRUE(AdMediation::VisibleBanner());
    Seconds(0.1);
    EXPECT_FALSE(AdMediation::VisibleBanner());
    ads.SetShouldShowNonRewardedAds(true);
    ads.ShowBanner();
    EXPECT_TRUE(AdMediation::VisibleBanner());
    EXPECT_EQ(Steps().back(), "show/banner");
}

// Every scripted rewarded outcome, requested as the screens do: ShowRewarded, then the four callbacks.
struct Outcome {
    const char* script;
    bool available; // IsRewardedAvailable before the request
    int payouts, dismissed, failed;
    std::vector<std::string> steps; // ad analytics from the request on
};
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << o.script;
}

class RewardedOutcomes : public AdNetwork, public ::testing::WithParamInterface<Outcome> {};

TEST_P(RewardedOutcomes, PayAtMostOnce) {
    const Outcome& o = GetParam();
    UseScript(o.script);
    StoreConsent(true);
    Boot();
    Seconds(kLoadedBy);
    auto& ads = *AdManager::Instance;
    EXPECT_EQ(ads.IsRewardedAvailable(), o.available);
    const std::size_t from = StepCount();
    int payouts = 0, dismissed = 0, failed = 0, notAvailable = 0;
    ads.ShowRewarded()
        .OnRewardedAdReceivedReward([&](const std::string& id, const engine::AdReward& r) {
            EXPECT_EQ(id, ads.rewardedAdUnitId);
            EXPECT_GT(r.amount, 0);
            ++payouts;
        })
        .OnRewardedAdDismissed([&](const std::string&) { ++dismissed; })
        .OnRewardedAdFailedToDisplay([&](const std::string&, int code) {
            EXPECT_EQ(code, AdMediation::kErrorDisplayFailed);
            ++failed;
        })
        .OnRewardedNotAvailable([&] { ++notAvailable; });
    EXPECT_EQ(engine::PointerDispatcher::IsBlocked(), o.available);
    Seconds(AdMediation::kRewardedSeconds + 0.2);
    EXPECT_EQ(payouts, o.payouts);
    EXPECT_EQ(dismissed, o.dismissed);
    EXPECT_EQ(failed, o.failed);
    EXPECT_EQ(notAvailable, 0); // none was stored before this request
    EXPECT_EQ(Steps(from, "rewarded_video"), o.steps);
    EXPECT_FALSE(AdMediation::IsFullscreenAdOnScreen());
    EXPECT_FALSE(engine::PointerDispatcher::IsBlocked());
    // The next request while nothing is ready reaches the not-available callback stored by this one.
    AdMediation::SetRewardedReady(false);
    ads.ShowRewarded();
    EXPECT_EQ(notAvailable, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RewardedOutcomes,
    ::testing::Values(
        Outcome{"reward-close",
                true,
                1,
                1,
                0,
                {"show/rewarded_video", "reward_received/rewarded_video", "request/rewarded_video"}},
        // The reward after the hidden event still pays.
        Outcome{"close-reward",
                true,
                1,
                1,
                0,
                {"show/rewarded_video", "request/rewarded_video", "reward_received/rewarded_video"}},
        // Closed halfway: no reward; the next ad has loaded by the end of the countdown.
        Outcome{"close",
                true,
                0,
                1,
                0,
                {"show/rewarded_video", "request/rewarded_video", "loaded/rewarded_video"}},
        // The second reward event of the show is dropped.
        Outcome{"reward-reward-close",
                true,
                1,
                1,
                0,
                {"show/rewarded_video", "reward_received/rewarded_video", "request/rewarded_video"}},
        // A failed display reloads at once.
        Outcome{"display-fail",
                true,
                0,
                0,
                1,
                {"request/rewarded_video", "failed_show/rewarded_video/unknown", "loaded/rewarded_video"}},
        Outcome{"fail",
                true,
                0,
                0,
                1,
                {"request/rewarded_video", "failed_show/rewarded_video/unknown", "loaded/rewarded_video"}},
        // Not ready; the retries keep failing.
        Outcome{"nofill",
                false,
                0,
                0,
                0,
                {"request/rewarded_video", "failed_show/rewarded_video/no_fill", "request/rewarded_video",
                 "failed_show/rewarded_video/no_fill"}},
        // Not ready; the retry after the no fill loads the next scripted ad.
        Outcome{"nofill,reward-close", false, 0, 0, 0, {"request/rewarded_video", "loaded/rewarded_video"}}),
    [](const auto& p) {
        std::string n = p.param.script;
        for (char& c : n)
            if (c == '-' || c == ',') c = '_';
        return n;
    });

// In the window the ad waits for its close button; a press before the countdown ends does nothing.
TEST_F(AdNetwork, CloseButtonOnlyOnceTheCountdownEnds) {
    UseScript("reward-close");
    AdMediation::SetAutoClose(false);
    Boot();
    Seconds(kLoadedBy);
    auto& ads = *AdManager::Instance;
    int payouts = 0, dismissed = 0;
    ads.ShowRewarded()
        .OnRewardedAdReceivedReward([&](const std::string&, const engine::AdReward&) { ++payouts; })
        .OnRewardedAdDismissed([&](const std::string&) { ++dismissed; });
    Seconds(1);
    AdMediation::CloseAd();
    auto ad = AdMediation::FullscreenAd();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->displayed);
    EXPECT_FALSE(ad->closeOffered);
    EXPECT_NEAR(ad->secondsLeft, AdMediation::kRewardedSeconds - 1 + 1.0 / 60, 0.02);
    Seconds(AdMediation::kRewardedSeconds + 5);
    ad = AdMediation::FullscreenAd();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->closeOffered);
    EXPECT_TRUE(ad->rewardGranted);
    EXPECT_EQ(payouts, 1);
    EXPECT_EQ(dismissed, 0);
    AdMediation::CloseAd();
    EXPECT_FALSE(AdMediation::IsFullscreenAdOnScreen());
    EXPECT_EQ(dismissed, 1);
}

// A screen that asked for the ad and was unloaded before the outcome came gets no call: a reward that
// arrives then is dropped (under the sanitizers a call would be a use after free).
class RewardScreen : public engine::Component {
public:
    int paid = 0, dismissed = 0;
};

TEST_F(AdNetwork, RewardForAScreenThatHasGoneIsDropped) {
    OnTheWinScreenInTheWindow("close-reward");
    RewardScreen* screen = &engine::SceneObject::Create("RewardScreen").AddComponent<RewardScreen>();
    AdManager::Instance->ShowRewarded()
        .OnRewardedAdReceivedReward([screen](const std::string&, const engine::AdReward&) { ++screen->paid; })
        .OnRewardedAdDismissed([screen](const std::string&) { ++screen->dismissed; });
    Seconds(AdMediation::kRewardedSeconds + 0.2);
    ASSERT_TRUE(AdMediation::FullscreenAd() && AdMediation::FullscreenAd()->closeOffered);
    EXPECT_EQ(screen->paid, 0);
    engine::SceneManager::LoadScene("Main"); // the screen goes
    Frames(2);
    ASSERT_EQ(engine::SceneObject::FindFirst<RewardScreen>(), nullptr);
    const int warnings = engine::LogCount(engine::LogLevel::Warning);
    AdMediation::CloseAd(); // hidden (its callback skipped quietly), then the reward (dropped, logged)
    EXPECT_EQ(engine::LogCount(engine::LogLevel::Warning) - warnings, 1);
    const auto steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "reward_received/rewarded_video"), 1);
}

// A normal rewarded view in the window: the win screen pays at the reward and loads the next level
// while the ad waits for its close button. No warning is logged, and the next level's play time
// counts from the ad's close.
class LevelStarter : public engine::Component {
public:
    void Start() override { Quorvex::SDKManager::Instance->OnLevelStart(1); }
};

TEST_F(AdNetwork, NormalRewardedViewInTheWindow) {
    engine::SceneManager::Register("Main", [](engine::Scene&) {
        AddServiceObjects();
        engine::SceneObject::Create("Level").AddComponent<LevelStarter>();
    });
    OnTheWinScreenInTheWindow("reward-close");
    auto& ads = *AdManager::Instance;
    int paid = 0;
    ads.ShowRewarded()
        .OnRewardedAdReceivedReward([&](const std::string&, const engine::AdReward&) {
            ++paid;
            engine::SceneManager::LoadScene("Main");
        })
        .OnRewardedAdDismissed([](const std::string&) { ADD_FAILURE() << "the win screen has gone"; });
    const int warnings = engine::LogCount(engine::LogLevel::Warning);
    Seconds(AdMediation::kRewardedSeconds + 0.2);
    ASSERT_EQ(paid, 1);
    ASSERT_TRUE(AdMediation::IsFullscreenAdOnScreen()) << "the ad waits for its close button";
    Seconds(3); // the next level is loaded behind the ad
    AdMediation::CloseAd();
    const double closedAt = engine::Time::now();
    Seconds(2);
    EXPECT_EQ(engine::LogCount(engine::LogLevel::Warning), warnings);
    ads.OnLevelFail();
    EXPECT_NEAR(ads._gameplayDuration, engine::Time::now() - closedAt, 1e-3);
}

// While a rewarded load is in flight, more availability checks start no second load and send no
// second request event; the next check after its answer does.
TEST_F(AdNetwork, OneRewardedLoadInFlight) {
    UseScript("offline"); // loads fail after half a second, and no retry is scheduled offline
    StoreConsent(true);
    Boot();
    Seconds(kLoadedBy);
    auto& ads = *AdManager::Instance;
    const auto requests = [&] {
        const auto steps = Steps(0, "rewarded_video");
        return std::count(steps.begin(), steps.end(), "request/rewarded_video");
    };
    ASSERT_EQ(requests(), 1);
    const int loads = AdMediation::rewardedLoadCount();
    EXPECT_FALSE(ads.IsRewardedAvailable());
    EXPECT_FALSE(ads.IsRewardedAvailable());
    Seconds(AdMediation::kFailSeconds / 2);
    EXPECT_FALSE(ads.IsRewardedAvailable());
    EXPECT_EQ(requests(), 2);
    EXPECT_EQ(AdMediation::rewardedLoadCount(), loads + 1);
    Seconds(AdMediation::kFailSeconds);
    EXPECT_FALSE(ads.IsRewardedAvailable());
    EXPECT_EQ(requests(), 3);
    EXPECT_EQ(AdMediation::rewardedLoadCount(), loads + 2);
}

TEST_F(AdNetwork, MediationDebuggerClosesWithEsc) {
    Boot();
    engine::ClosableWindows::Opened("SettingsPanel", [] {});
    AdMediation::ShowMediationDebugger();
    AdMediation::ShowMediationDebugger(); // shown once
    EXPECT_EQ(engine::ClosableWindows::OpenNames(),
              (std::vector<std::string>{"SettingsPanel", "MediationDebugger"}));
    ASSERT_TRUE(engine::ClosableWindows::CloseTop());
    EXPECT_FALSE(AdMediation::IsMediationDebuggerShown());
    EXPECT_EQ(engine::ClosableWindows::OpenNames(), (std::vector<std::string>{"SettingsPanel"}));
    AdMediation::ShowMediationDebugger();
    AdMediation::HideMediationDebugger(); // its own close button
    EXPECT_EQ(engine::ClosableWindows::OpenNames(), (std::vector<std::string>{"SettingsPanel"}));
    ASSERT_TRUE(engine::ClosableWindows::CloseTop());
}

TEST_F(AdNetwork, CoveredGameTakesNoPointerInput) {
    Boot();
    engine::SceneObject::Create("Target");
    AdMediation::SetInterstitialReady(true);
    AdManager::Instance->ShowInterstitial();
    ASSERT_TRUE(AdMediation::IsInterstitialOnScreen());
    engine::PointerDispatcher::Press({100, 100});
    EXPECT_FALSE(engine::PointerDispatcher::IsPressed());
    EXPECT_FALSE(engine::PointerDispatcher::ClickObject("Target"));
    AdMediation::CloseInterstitial();
    engine::PointerDispatcher::Press({100, 100});
    EXPECT_TRUE(engine::PointerDispatcher::IsPressed());
    engine::PointerDispatcher::Release();

    // A press held when the ad comes is let go without a click.
    engine::PointerDispatcher::Press({100, 100});
    AdMediation::SetInterstitialReady(true);
    AdManager::Instance->ShowInterstitial();
    EXPECT_FALSE(engine::PointerDispatcher::IsPressed());

    // A restart while an ad is up leaves the next game its input, and nothing on screen.
    engine::Engine::Get().Reset(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
    EXPECT_FALSE(engine::PointerDispatcher::IsBlocked());
    EXPECT_FALSE(AdMediation::IsFullscreenAdOnScreen());
    EXPECT_FALSE(AdMediation::IsInitialized());
}

TEST(AdScript, ParsesModesAndRewardedOutcomes) {
    using engine::AdNetworkMode;
    using engine::RewardedOutcome;
    struct Row {
        const char* text;
        bool ok;
        AdNetworkMode mode;
        std::vector<RewardedOutcome> rewarded;
    };
    const Row rows[] = {
        {"fill", true, AdNetworkMode::Fill, {}},
        {"nofill", true, AdNetworkMode::NoFill, {}},
        {"fail", true, AdNetworkMode::Fail, {}},
        {"offline", true, AdNetworkMode::Offline, {}},
        {"close", true, AdNetworkMode::Fill, {RewardedOutcome::Close}},
        {"reward-close,close-reward,close,reward-reward-close,display-fail,nofill",
         true,
         AdNetworkMode::Fill,
         {RewardedOutcome::RewardClose, RewardedOutcome::CloseReward, RewardedOutcome::Close,
          RewardedOutcome::RewardRewardClose, RewardedOutcome::DisplayFail, RewardedOutcome::NoFill}},
        {"", false, {}, {}},
        {"Fill", false, {}, {}},
        {"bogus", false, {}, {}},
        {"close,", false, {}, {}},
        {",close", false, {}, {}},
        {"close,,nofill", false, {}, {}},
        {"fill,close", false, {}, {}},
    };
    for (const Row& row : rows) {
        std::string error;
        const auto s = AdMediation::ParseScript(row.text, error);
        ASSERT_EQ(s.has_value(), row.ok) << "'" << row.text << "'";
        if (!s) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(s->mode, row.mode) << row.text;
        EXPECT_EQ(s->rewarded, row.rewarded) << row.text;
    }
}

TEST_F(AdNetwork, InitialisedEventCarriesTheConfiguredRegion) {
    std::vector<engine::SdkConfiguration> seen;
    const int id = AdMediation::OnSdkInitialized().Subscribe(
        [&](const engine::SdkConfiguration& c) { seen.push_back(c); });
    AdMediation::SetConsentDialogState(engine::ConsentDialogState::DoesNotApply);
    Boot();
    Seconds(1.2);
    EXPECT_TRUE(seen.empty()); // initialised 1 s after the first frame, answered 0.3 s later
    Seconds(0.2);
    AdMediation::OnSdkInitialized().Unsubscribe(id);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].consentDialogState, engine::ConsentDialogState::DoesNotApply);
    EXPECT_EQ(seen[0].countryCode, engine::ServiceConfig::String("ads/countryCode"));
    AdMediation::Reset();
    EXPECT_EQ(AdMediation::GetConsentDialogState(), engine::ConsentDialogState::Applies); // configured
}

} // namespace
