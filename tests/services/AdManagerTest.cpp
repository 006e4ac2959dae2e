#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Time.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "services/AdManager.h"
#include "services/SDKManager.h"

using engine::AdMediation;
using Quorvex::AdManager;
using Quorvex::SDKManager;

namespace {

enum class Ad { Closed, Fails, Stays };

struct Level {
    double seconds; // play time from the level start to its end
    bool ready;     // an interstitial is loaded at the end
    bool shown;     // expected: the end shows an interstitial
    Ad outcome = Ad::Closed;
    double pausedSeconds = 0; // time spent at time scale 0 within the level
};

struct PacingCase {
    const char* name;
    std::vector<Level> levels;
    int storedDelay = -1; // "int_ad_delay"; -1: none stored
    bool nonRewarded = true;
};
void PrintTo(const PacingCase& c, std::ostream* os) {
    *os << c.name;
}

class Pacing : public ServicesTest, public ::testing::WithParamInterface<PacingCase> {};

// Plays the levels through the hub as the game does (start at scene start, end on the result screen)
// and checks, at each level end, whether an interstitial went on screen.
TEST_P(Pacing, InterstitialAtLevelEnd) {
    const PacingCase& c = GetParam();
    if (c.storedDelay >= 0) engine::Settings::SetInt(keys::kIntAdDelay, c.storedDelay);
    Boot();
    AdManager::Instance->shouldShowNonRewardedAds = c.nonRewarded;
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
        const Level& l = c.levels[i];
        SDKManager::Instance->OnLevelStart(static_cast<int>(i) + 1);
        Seconds(l.seconds);
        if (l.pausedSeconds > 0) {
            engine::Time::SetScale(0);
            Seconds(l.pausedSeconds);
            engine::Time::SetScale(1);
        }
        // Set at the end: the network loads by itself meanwhile.
        AdMediation::SetInterstitialReady(l.ready);
        const int before = AdMediation::interstitialShowCount();
        if (i % 2)
            SDKManager::Instance->OnLevelFail(static_cast<int>(i) + 1);
        else
            SDKManager::Instance->OnLevelComplete(static_cast<int>(i) + 1);
        EXPECT_EQ(AdMediation::interstitialShowCount() - before, l.shown ? 1 : 0) << "level " << i + 1;
        EXPECT_EQ(AdManager::Instance->isInterstitialOnScreen, l.shown) << "level " << i + 1;
        if (!l.shown) continue;
        if (l.outcome == Ad::Closed) AdMediation::CloseInterstitial();
        if (l.outcome == Ad::Fails) AdMediation::FailInterstitialDisplay();
        Frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Pacing,
    ::testing::Values(
        // 8 s < 10 s and one game this session; the second level end is due whatever its length.
        PacingCase{"second_level_of_session", {{8, true, false}, {1, true, true}}},
        PacingCase{"ten_seconds_first_level", {{10.05, true, true}}},
        // After the first closed interstitial the delay (25) counts: 12 + 11 = 23, then 26.
        PacingCase{"delay_after_first_ad",
                   {{10.05, true, true}, {12, true, false}, {11, true, false}, {3, true, true}}},
        // Due but not ready: nothing shows, the play time carries over.
        PacingCase{"due_but_not_ready",
                   {{10.05, true, true}, {26, false, false}, {1, true, true}, {24, true, false}}},
        // A failed display leaves the play time and the first-ad state as they were.
        PacingCase{"failed_display_retries",
                   {{10.05, true, true}, {26, true, true, Ad::Fails}, {0.1, true, true}}},
        // The stored remote delay replaces 25.
        PacingCase{"stored_delay_40", {{10.05, true, true}, {30, true, false}, {10.05, true, true}}, 40},
        PacingCase{"stored_delay_0", {{10.05, true, true}, {0.1, true, true}}, 0},
        // Paused time does not count as play.
        PacingCase{"pause_not_counted", {{5, true, false, Ad::Closed, 30}}},
        PacingCase{"non_rewarded_off", {{30, true, false}, {30, true, false}}, -1, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ServicesTest, FailedDisplayReachesTheRequesterAndAnalytics) {
    struct Row {
        int code;
        const char* category;
    };
    const Row rows[] = {{AdMediation::kErrorUnspecified, "undefined"},
                        {AdMediation::kErrorNoFill, "no_fill"},
                        {AdMediation::kErrorNoNetwork, "offline"},
                        {AdMediation::kErrorAdLoadFailed, "unable_to_precache"},
                        {-4205, "unknown"},
                        {0, "unknown"}};
    StoreConsent(true);
    Boot();
    auto& ads = *AdManager::Instance;
    for (const Row& row : rows) {
        int reported = 1;
        ads.OnInterstitialFailedToDisplay([&](const std::string&, int code) { reported = code; });
        AdMediation::SetInterstitialReady(true);
        ads.ShowInterstitial();
        ASSERT_TRUE(ads.isInterstitialOnScreen);
        AdMediation::FailInterstitialDisplay(row.code);
        EXPECT_FALSE(ads.isInterstitialOnScreen);
        EXPECT_EQ(reported, row.code);
        const auto events = FileEvents("ad");
        ASSERT_FALSE(events.empty());
        const auto& e = events.back();
        EXPECT_EQ(e["action"], "failed_show") << row.code;
        EXPECT_EQ(e["error"], row.category) << row.code;
        EXPECT_FALSE(ads._firstAdShown);
    }
}

} // namespace

namespace {

// The rule itself at its bounds (both comparisons include equality).
TEST_F(ServicesTest, InterstitialDueAtTheBounds) {
    struct Row {
        bool firstAdShown;
        float played;
        int delay;
        int gamesThisSession;
        bool due;
    };
    const Row rows[] = {
        {false, 9.99f, 25, 1, false}, {false, 10.0f, 25, 1, true},  {false, 0.0f, 25, 2, true},
        {false, 0.0f, 25, 0, false},  {true, 24.99f, 25, 5, false}, {true, 25.0f, 25, 5, true},
        {true, 9.0f, 8, 1, true},     {true, 0.0f, -3, 1, true},
    };
    Boot();
    auto& ads = *AdManager::Instance;
    for (const Row& row : rows) {
        AdMediation::SetInterstitialReady(true);
        ads._firstAdShown = row.firstAdShown;
        ads._gameplayDuration = row.played;
        AdManager::InterstitialDelay = row.delay;
        SDKManager::Instance->totalGamesThisSession = row.gamesThisSession;
        const int before = AdMediation::interstitialShowCount();
        ads.TryShowInterstitial();
        EXPECT_EQ(AdMediation::interstitialShowCount() - before, row.due ? 1 : 0)
            << row.firstAdShown << " " << row.played << " " << row.delay << " " << row.gamesThisSession;
        AdMediation::CloseInterstitial();
    }
}

} // namespace
