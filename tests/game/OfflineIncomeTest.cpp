// Offline income: the rate table and its caps, the calculation once per launch, the coins and the
// count-up, the payout and its report, the first launch's balance report, the moment of leaving, and
// earnings that survive a process ended during the count-up.
#include <optional>
#include <string>
#include <vector>

#include "game/CoinController.h"
#include "game/MainController.h"
#include "game/PassiveIncomeController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

constexpr long long kTicksPerMinute = 600000000LL;

class OfflineIncomeTest : public GameFixture {
protected:
    static std::string MinutesAgo(double minutes) {
        return std::to_string(PassiveIncomeController::NowTicks() -
                              static_cast<long long>(minutes * kTicksPerMinute));
    }
    // Minutes from the stored "income_time" to now (the key is expected).
    static double StoredAge() {
        return static_cast<double>(PassiveIncomeController::NowTicks() -
                                   std::stoll(Settings::GetString(keys::kIncomeTime, "0"))) /
               kTicksPerMinute;
    }
    void Start() {
        Launch();
        Analytics::Initialize();
    }
    PassiveIncomeController& income() { return *PassiveIncomeController::incomeInstance; }
    static std::vector<std::string> Earned() { return ResourceEvents("source"); }
    static std::vector<CoinController*> Coins() {
        std::vector<CoinController*> out;
        if (SceneObject* parent = SceneObject::FindByName("Coins"))
            for (Transform* t : parent->transform.children())
                if (auto* c = t->object().GetComponent<CoinController>()) out.push_back(c);
        return out;
    }
};

// Only a positive tick count no later than now is a moment the accrual can start from; the arithmetic
// holds at the ends of the 64-bit range.
TEST_F(OfflineIncomeTest, PlausibleMomentsOfLeaving) {
    const long long now = PassiveIncomeController::NowTicks();
    const struct {
        std::string stored;
        std::optional<double> minutes;
    } cases[] = {
        {std::to_string(now - 90 * kTicksPerMinute), 90},
        {std::to_string(now), 0},
        {"1", static_cast<double>(now - 1) / kTicksPerMinute},
        {std::to_string(now + 1), std::nullopt},
        {"9223372036854775807", std::nullopt},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"-9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"12ab", std::nullopt},
        {" 12", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PassiveIncomeController::MinutesSince(c.stored, now), c.minutes) << c.stored;
}

TEST_F(OfflineIncomeTest, RateTableAndCaps) {
    struct Case {
        int level;
        float minutes;
        int paid;
    };
    const Case cases[] = {
        {1, 120, 41},    {2, 60, 62},    {3, 30, 52},     {4, 60, 166},    {5, 60, 333},
        {1, 1, 0},       {1, 2880, 500}, {2, 2880, 1500}, {3, 2880, 2500}, {4, 2880, 4000},
        {5, 2880, 8000}, {0, 600, 0},    {1, -30, 0},     {6, 600, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassiveIncomeController::Earnings(c.minutes, c.level), c.paid)
            << c.level << " " << c.minutes;
}

// An income upgrade bought before the calculation neither moves the moment the calculation reads nor
// raises the rate of the time away; the new accrual starts once the calculation is done.
TEST_F(OfflineIncomeTest, APurchaseBeforeTheCalculationKeepsTheEarnings) {
    Settings::SetInt(keys::kUpIncomeLevel, 1);
    Settings::SetInt(keys::kUpIncomeCost, 750);
    Settings::SetString(keys::kIncomeTime, MinutesAgo(120));
    Settings::SetInt(keys::kMoney, 1000);
    Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1);
    Start();
    ASSERT_FALSE(income().isChecked);
    ASSERT_TRUE(Click("UpgradeIncomeButton"));
    EXPECT_EQ(Settings::GetInt(keys::kUpIncomeLevel, 0), 2);
    EXPECT_GT(StoredAge(), 119.0);
    Seconds(0.25);
    ASSERT_TRUE(income().isChecked);
    EXPECT_EQ(income().income, 41); // two hours at the first level's rate
    EXPECT_LT(StoredAge(), 1.0);
    Seconds(3.5);
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 250 + 41);
}

// Level 1, two hours away: 41 shown, fifteen coins all counting the label up by 2, 41 paid 3 s after
// the calculation and reported; the calculation is not repeated in a later game scene.
TEST_F(OfflineIncomeTest, EarningsCountUpAndPayOnce) {
    Settings::SetInt(keys::kUpIncomeLevel, 1);
    Settings::SetString(keys::kIncomeTime, MinutesAgo(120));
    Settings::SetInt(keys::kMoney, 100);
    Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1);
    Settings::SetInt(keys::kLevel, 2);
    Start();
    auto& pic = income();
    Seconds(0.15);
    EXPECT_FALSE(pic.isChecked);
    EXPECT_FALSE(pic.panelIncome->IsActiveSelf());
    Seconds(0.1);
    ASSERT_TRUE(pic.isChecked);
    EXPECT_TRUE(pic.panelIncome->IsActiveSelf());
    EXPECT_EQ(pic.incomeTxt->text, "41");
    EXPECT_EQ(pic.income, 41);
    EXPECT_LT(StoredAge(), 1.0); // the accrual starts anew
    EXPECT_EQ(Settings::GetInt(keys::kIncomePending, 0), 41);
    const auto coins = Coins();
    ASSERT_EQ(coins.size(), 15u);
    for (auto* c : coins) {
        EXPECT_TRUE(c->isUpdateTextMoney);
        EXPECT_EQ(c->middlePosition.x, std::round(c->middlePosition.x));
        EXPECT_GE(c->middlePosition.x, -125);
        EXPECT_LE(c->middlePosition.y, 124);
    }
    std::vector<std::string> shown;
    const double calculated = Time::now();
    while (Time::now() - calculated < 2.85) {
        Frames(1);
        if (shown.empty() || shown.back() != pic.txtMoney->text) shown.push_back(pic.txtMoney->text);
    }
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 100);
    // Up by 2 a coin (several coins may step in one frame), from 100 to 130.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), "100");
    EXPECT_EQ(shown.back(), "130");
    for (size_t i = 1; i < shown.size(); ++i) {
        const int step = std::stoi(shown[i]) - std::stoi(shown[i - 1]);
        EXPECT_TRUE(step > 0 && step % 2 == 0) << shown[i];
    }
    Seconds(0.2);
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 141);
    EXPECT_FALSE(Settings::HasKey(keys::kIncomePending));
    EXPECT_EQ(Earned(), std::vector<std::string>{"OfflineEarnings level_0003 41"});
    EXPECT_EQ(Get<MainController>().moneyTxt->text, "141");

    LoadAndStart("Main");
    Seconds(4);
    EXPECT_EQ(SceneObject::FindAll<PassiveIncomeController>().size(), 1u);
    EXPECT_EQ(PassiveIncomeController::incomeInstance.get(), &pic);
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 141);
}

// Earnings of 5: coins 10 to 14 count, one a step.
TEST_F(OfflineIncomeTest, FewEarningsFlagTheLastCoins) {
    Settings::SetInt(keys::kUpIncomeLevel, 1);
    Settings::SetString(keys::kIncomeTime, MinutesAgo(15));
    Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1);
    Start();
    Seconds(0.25);
    ASSERT_EQ(income().income, 5);
    const auto coins = Coins();
    ASSERT_EQ(coins.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(coins[i]->isUpdateTextMoney, i >= 10) << i;
    Seconds(2.5);
    EXPECT_EQ(income().txtMoney->text, "5");
    Seconds(0.5);
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 5);
}

// Nothing is paid without earnings; the moment is rewritten only when time was used up, and stored at
// the next pause once the calculation is done.
TEST_F(OfflineIncomeTest, NoEarnings) {
    struct Case {
        const char* name;
        int level;
        const char* stored; // "" : missing
        double minutes;
        bool rewritten;
        bool warned;
    };
    // A moment that cannot be a past one (the clock went back past it, or no tick count) counts as
    // missing: the accrual starts now.
    const Case cases[] = {
        {"clock went back", 1, "t", -60, true, true},
        {"no income_time", 1, "", 0, true, false},
        {"income level 0", 0, "t", 600, false, false},
        {"below one coin", 1, "t", 1, true, false},
        {"unreadable income_time", 1, "soon", 0, true, true},
        {"zero", 5, "0", 0, true, true},
        {"negative", 5, "-5", 0, true, true},
        {"far below zero", 5, "-9000000000000000000", 0, true, true},
        {"beyond 64 bits", 5, "99999999999999999999", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Settings::SetInt(keys::kUpIncomeLevel, c.level);
        Settings::SetInt(keys::kMoney, 20);
        Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1);
        std::string before;
        if (std::string(c.stored) == "t")
            before = MinutesAgo(c.minutes);
        else if (*c.stored)
            before = c.stored;
        if (!before.empty()) Settings::SetString(keys::kIncomeTime, before);
        Start();
        const int warnings = LogCount(LogLevel::Warning);
        Engine::Get().AppPause(true); // before the calculation: nothing is stored
        Engine::Get().AppPause(false);
        EXPECT_EQ(Settings::GetString(keys::kIncomeTime, ""), before);
        Seconds(4);
        EXPECT_TRUE(income().isChecked);
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 20);
        EXPECT_FALSE(income().panelIncome->IsActiveSelf());
        EXPECT_TRUE(Coins().empty());
        EXPECT_EQ(LogCount(LogLevel::Warning) - warnings, c.warned ? 1 : 0);
        if (c.rewritten) {
            EXPECT_NE(Settings::GetString(keys::kIncomeTime, ""), before);
            EXPECT_LT(StoredAge(), 1.0);
        } else {
            EXPECT_EQ(Settings::GetString(keys::kIncomeTime, ""), before);
        }
        EXPECT_TRUE(Earned().empty());
        Engine::Get().AppPause(true);
        Engine::Get().AppPause(false);
        EXPECT_LT(StoredAge(), 1.0); // the moment of leaving
    }
}

// The first launch on a device reports the balance it already holds, once, 3.2 s after the scene start.
// With offline earnings paid at the same moment, the two reports together hold the new balance.
TEST_F(OfflineIncomeTest, OneTimeBalanceReport) {
    struct Case {
        int money;
        bool offline;
        int reported; // total of both reports
    };
    for (const Case& c : {Case{300, false, 300}, Case{0, false, 0}, Case{300, true, 341}}) {
        SCOPED_TRACE(c.money);
        TearDown();
        SetUp();
        Settings::SetInt(keys::kMoney, c.money);
        if (c.offline) {
            Settings::SetInt(keys::kUpIncomeLevel, 1);
            Settings::SetString(keys::kIncomeTime, MinutesAgo(120));
        }
        Start();
        Seconds(0.25);
        EXPECT_EQ(Settings::GetInt(keys::kIsPatchForCurrentCoinForUser, 0), 1);
        Seconds(2.9);
        EXPECT_TRUE(Earned().empty());
        Seconds(0.1);
        int total = 0;
        bool balance = false;
        for (auto& e : Analytics::Events())
            if (e.value("kind", "") == "resource") {
                total += static_cast<int>(e.value("amount", 0.0));
                balance = balance || e.value("item_type", "") == "Previous_balance";
                EXPECT_EQ(e.value("item_id", ""), "level_0001");
            }
        EXPECT_EQ(balance, c.money > 0);
        EXPECT_EQ(total, c.reported);
        // Later launches do not report it again.
        const size_t events = Earned().size();
        Launch();
        Analytics::Initialize();
        Seconds(4);
        EXPECT_EQ(Earned().size(), events);
    }
}

// Earnings computed are kept when the process ends during the count-up (killed, or quit) and paid at
// the next launch, once.
TEST_F(OfflineIncomeTest, EndedDuringTheCountUp) {
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "quit");
        TearDown();
        SetUp();
        Settings::SetInt(keys::kUpIncomeLevel, 1);
        Settings::SetString(keys::kIncomeTime, MinutesAgo(120));
        Settings::SetInt(keys::kMoney, 100);
        Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1);
        Start();
        Seconds(1.5);
        ASSERT_EQ(income().income, 41);
        ASSERT_EQ(Settings::GetInt(keys::kMoney, 0), 100);
        if (!killed) Engine::Get().AppQuit();
        Launch(); // a new process on the same data folder (a kill runs no quit hooks)
        Seconds(0.25);
        EXPECT_EQ(income().income, 41);
        EXPECT_TRUE(income().panelIncome->IsActiveSelf());
        Seconds(3);
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 141);
        Launch();
        Seconds(4);
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 141);
    }
}

} // namespace
