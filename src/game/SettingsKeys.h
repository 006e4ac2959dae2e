#pragma once
// The settings store's keys: every key the game reads or writes, with the type its writer uses and the
// default its readers name. The strings are what the store holds on a player's device: never change one
// (a renamed key loses what players have under the old name).
#include <string>
#include <string_view>

namespace keys {

// Progress and money.
inline constexpr const char* kLevel = "level"; // int, 0: zero-based level counter, shown one-based
inline constexpr const char* kMoney = "money"; // int, 0: the player's money

// Settings toggles.
inline constexpr const char* kAudio = "audio";         // int, 1: 1 plays sound, anything else is silence
inline constexpr const char* kVibro = "vibro";         // int, 1: 1 gives haptic pulses
inline constexpr const char* kDebug = "debug";         // string, "off": "on" shows the debug buttons
inline constexpr const char* kPplsColor = "pplsColor"; // int, 0: 1 gives every member the same figure

// The last level's people colour, for the result screens' background and fog (floats, 0). The "h" keys
// repeat the same values and nothing reads them.
inline constexpr const char* kRColor = "rColor";
inline constexpr const char* kGColor = "gColor";
inline constexpr const char* kBColor = "bColor";
inline constexpr const char* kRColorH = "rColorh";
inline constexpr const char* kGColorH = "gColorh";
inline constexpr const char* kBColorH = "bColorh";

// A level's result, for the result screens.
inline constexpr const char* kIncome = "income";                   // float on a win, int on a loss, 0
inline constexpr const char* kMoneyMultiplier = "moneyMultiplier"; // float, 0: the finish multiplier
inline constexpr const char* kLastProgress = "lastProgress";       // float, 0: share of the track reached
// int: the win screen's base reward, owed until a button pays it or the next game scene does.
inline constexpr const char* kRewardPending = "reward_pending";

// Upgrades: levels 0 to 5 (int, 0), the next level's price (int, 250), and the level counter at the
// last purchase or extra-reward payout (int, 0), which the free upgrade offer waits for.
inline constexpr const char* kUpUnitsLevel = "up_units_level";
inline constexpr const char* kUpIncomeLevel = "up_income_level";
inline constexpr const char* kUpUnitsCost = "up_units_cost";
inline constexpr const char* kUpIncomeCost = "up_income_cost";
inline constexpr const char* kLastBuyingLevelUnits = "LastBuyingLevelUnits";
inline constexpr const char* kLastBuyingLevelIncome = "LastBuyingLevelIncome";

// Offline income.
inline constexpr const char* kIncomeTime = "income_time";       // string: 100 ns ticks since 0001-01-01 UTC
inline constexpr const char* kIncomePending = "income_pending"; // int: income computed, not yet paid
// int, 0: 1 once the one-time report of the existing balance has been handled.
inline constexpr const char* kIsPatchForCurrentCoinForUser = "isPatchForCurrentCoinForUser";

// Camera and level data.
inline constexpr const char* kCam = "cam";                           // int: the camera position choice
inline constexpr const char* kRoundsVariantKey = "RoundsVariantKey"; // int: written, never read

// Services.
inline constexpr const char* kTotalGames = "totalGames";           // int, 0: completions and failures
inline constexpr const char* kSDKDetailsEntry = "SDKDetailsEntry"; // string, "": version of the last details
inline constexpr const char* kIntAdDelay = "int_ad_delay"; // int, 25: last interstitial delay received
inline constexpr const char* kConsentVerified = "consentVerified"; // int 1, absent: a decision is stored
inline constexpr const char* kConsentState = "consentState";       // int, 0: the ConsentState
inline constexpr const char* kHasAnalyticsConsent = "hasAnalyticsConsent";         // int 0/1, 0
inline constexpr const char* kHasAdvertisementConsent = "hasAdvertisementConsent"; // int 0/1, 0

// A/B tests. Each test's assigned variant name (string, absent until assigned) is kept under
// kAssignedGroupPrefix + the test's name; kAssignedGroupUpdateLevel6_9 is the round tables' test.
inline constexpr const char* kAssignedGroupPrefix = "AssignedGroup_";
inline constexpr const char* kAssignedGroupUpdateLevel6_9 = "AssignedGroup_UpdateLevel6_9";
inline constexpr const char* kFPSCount = "FPSCount"; // float, 1000 (not measured yet): average frame rate
inline constexpr const char* kGroupID = "GroupID";   // string, absent for a new player: the older grouping

inline std::string AssignedGroup(std::string_view testName) {
    return std::string(kAssignedGroupPrefix).append(testName);
}

} // namespace keys
