// The upgrade half of the game scene's controller: the panel's look, the purchases with their prices
// and sink events, the free level for a rewarded advertisement, the ring rebuilt after a purchase.
#include <string>
#include <vector>

#include "game/MainController.h"
#include "game/PassiveIncomeController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "support/GameFixture.h"
#include "wheel/CircleStack.h"

using namespace engine;

namespace {

class UpgradeTest : public GameFixture {
protected:
    MainController& mc() { return Get<MainController>(); }
    void Start() {
        Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1);
        Launch();
        Analytics::Reset();
        Analytics::Initialize();
    }
    static std::vector<std::string> Spent() { return ResourceEvents("sink"); }
    // The stored keys of one upgrade.
    struct UpgradeKeys {
        const char* level;
        const char* cost;
        const char* lastBuying;
    };
    // Stores an upgrade's level and price; returns its keys.
    static UpgradeKeys StoreUpgrade(bool income, int level, int cost) {
        const UpgradeKeys key =
            income ? UpgradeKeys{keys::kUpIncomeLevel, keys::kUpIncomeCost, keys::kLastBuyingLevelIncome}
                   : UpgradeKeys{keys::kUpUnitsLevel, keys::kUpUnitsCost, keys::kLastBuyingLevelUnits};
        Settings::SetInt(key.level, level);
        Settings::SetInt(key.cost, cost);
        return key;
    }
    bool IncomeLooksAvailable() { return mc().imgIncomeUpgrade->color == mc().clrAvailableUpgrade; }
    bool UnitsLooksAvailable() { return mc().imgUnitsUpgrade->color == mc().clrAvailableUpgrade; }
    int Members() { return static_cast<int>(Get<CircleStack>().myParticles.size()); }
};

TEST_F(UpgradeTest, EmptyStoreShowsTheFirstLevelsUnavailable) {
    Start();
    EXPECT_EQ(mc().txtUpgradeStartUnitsCost->text, "250");
    EXPECT_EQ(mc().txtUpgradeIncomeCost->text, "250");
    EXPECT_EQ(mc().txtUpgradeStartUnitsLevel->text, "等级 1");
    EXPECT_EQ(mc().txtUpgradeIncomeLevel->text, "等级 1");
    EXPECT_FALSE(UnitsLooksAvailable());
    EXPECT_FALSE(IncomeLooksAvailable());
    EXPECT_EQ(mc().imgArrowIncome->color, mc().BackColorOff);
    EXPECT_FALSE(mc().freeUnitsObject->IsActiveSelf());
    EXPECT_FALSE(mc().freeIncomeObject->IsActiveSelf());
    ASSERT_TRUE(Click("UpgradeUnitsButton"));
    ASSERT_TRUE(Click("UpgradeIncomeButton"));
    EXPECT_FALSE(Settings::HasKey(keys::kUpUnitsLevel));
    EXPECT_FALSE(Settings::HasKey(keys::kIncomeTime));
    EXPECT_TRUE(Spent().empty());
    EXPECT_EQ(Members(), 1);
}

// Buying every level with money to spare: the price table, the sink events, the ring that grows by
// one member a level, and level 5 as the end.
TEST_F(UpgradeTest, PriceTableAndTheRingThatGrows) {
    Settings::SetInt(keys::kLevel, 3);
    Settings::SetInt(keys::kMoney, 10000);
    Start();
    Seconds(0.3); // once the offline income of the launch is calculated
    Settings::DeleteKey(keys::kIncomeTime);
    const int prices[] = {250, 750, 1250, 2000, 4000};
    const int stored[] = {750, 1250, 2000, 4000, 4000};
    int money = 10000;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Settings::SetInt(keys::kMoney, 10000); // enough for every level
        money = 10000;
        ASSERT_TRUE(Click("UpgradeUnitsButton"));
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), money - prices[i]);
        EXPECT_EQ(Settings::GetInt(keys::kUpUnitsLevel, 0), i + 1);
        EXPECT_EQ(Settings::GetInt(keys::kUpUnitsCost, 0), stored[i]);
        EXPECT_EQ(Settings::GetInt(keys::kLastBuyingLevelUnits, -1), 3);
        EXPECT_EQ(mc().moneyTxt->text, std::to_string(money - prices[i]));
        Frames(1); // the old members go at the end of the frame
        EXPECT_EQ(Members(), i + 2);
        EXPECT_EQ(Get<CircleStack>().transform().childCount(), i + 2);
        EXPECT_EQ(Spent().back(),
                  "Upgrade people_00" + std::to_string(i + 1) + " " + std::to_string(prices[i]));
    }
    EXPECT_EQ(mc().txtUpgradeStartUnitsCost->text, "max");
    EXPECT_EQ(mc().txtUpgradeStartUnitsLevel->text, "等级 6");
    EXPECT_FALSE(UnitsLooksAvailable());
    ASSERT_TRUE(Click("UpgradeUnitsButton"));
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 6000);
    EXPECT_EQ(Settings::GetInt(keys::kUpUnitsLevel, 0), 5);
    EXPECT_EQ(Spent().size(), 5u);
    EXPECT_TRUE(Settings::HasKey(keys::kIncomeTime)); // each purchase starts the offline accrual anew
}

TEST_F(UpgradeTest, PurchaseCases) {
    struct Case {
        const char* name;
        bool income; // else units
        int level, cost, last, counter, money;
        // expected
        bool available, badge, bought;
        int moneyAfter, levelAfter, costAfter;
        const char* event; // "" for none
    };
    const Case cases[] = {
        {"units from 300", false, 0, 250, 0, 2, 300, true, false, true, 50, 1, 750, "Upgrade people_001 250"},
        {"free income", true, 1, 750, 4, 7, 600, true, true, true, 600, 2, 1250, ""},
        {"free income too early", true, 1, 750, 4, 6, 600, false, false, false, 600, 1, 750, ""},
        {"no free offer at 750", true, 1, 750, 4, 7, 750, true, false, true, 0, 2, 1250,
         "Upgrade income_002 750"},
        {"last units level", false, 4, 4000, 0, 9, 4000, true, false, true, 0, 5, 4000,
         "Upgrade people_005 4000"},
        {"a stored price is honoured", true, 2, 100, 0, 1, 120, true, false, true, 20, 3, 2000,
         "Upgrade income_003 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const UpgradeKeys key = StoreUpgrade(c.income, c.level, c.cost);
        Settings::SetInt(key.lastBuying, c.last);
        Settings::SetInt(keys::kLevel, c.counter);
        Settings::SetInt(keys::kMoney, c.money);
        Start();
        EXPECT_EQ(c.income ? IncomeLooksAvailable() : UnitsLooksAvailable(), c.available);
        EXPECT_EQ((c.income ? mc().freeIncomeObject : mc().freeUnitsObject)->IsActiveSelf(), c.badge);
        AdMediation::SetRewardedReady(true);
        ASSERT_TRUE(Click(c.income ? "UpgradeIncomeButton" : "UpgradeUnitsButton"));
        // The free level shows an advertisement, and is granted at once whatever it brings.
        EXPECT_EQ(AdMediation::rewardedShowCount(), c.badge ? 1 : 0);
        EXPECT_EQ(AdMediation::IsFullscreenAdOnScreen(), c.badge);
        EXPECT_EQ(Settings::GetInt(keys::kMoney, -1), c.moneyAfter);
        EXPECT_EQ(Settings::GetInt(key.level, -1), c.levelAfter);
        EXPECT_EQ(Settings::GetInt(key.cost, -1), c.costAfter);
        EXPECT_EQ(Settings::GetInt(key.lastBuying, -1), c.bought ? c.counter : c.last);
        EXPECT_EQ(Spent(), std::string(c.event).empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.event});
        if (!c.income && c.bought) {
            Frames(1);
            EXPECT_EQ(Members(), c.levelAfter + 1);
        }
        if (c.levelAfter == 5) {
            EXPECT_EQ((c.income ? mc().txtUpgradeIncomeCost : mc().txtUpgradeStartUnitsCost)->text, "max");
            EXPECT_EQ((c.income ? mc().txtUpgradeIncomeLevel : mc().txtUpgradeStartUnitsLevel)->text,
                      "等级 6");
        }
    }
}

// A stored price below 1 or a level outside 0 to 5 counts as missing (250, level 0), reported once
// however often the panel reads it: no money is made from a negative price, no level bought down.
TEST_F(UpgradeTest, StoredPricesAndLevelsOutOfRangeCountAsMissing) {
    struct Case {
        const char* name;
        bool income;
        int level, cost, money;
        int moneyAfter, levelAfter;
        const char* event;
    };
    const Case cases[] = {
        {"negative price", false, 0, -1000, 0, 0, 0, ""},
        {"zero price", true, 0, 0, 300, 50, 1, "Upgrade income_001 250"},
        {"level -1", false, -1, 250, 300, 50, 1, "Upgrade people_001 250"},
        {"level 9", true, 9, 250, 300, 50, 1, "Upgrade income_001 250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const UpgradeKeys key = StoreUpgrade(c.income, c.level, c.cost);
        Settings::SetInt(keys::kMoney, c.money);
        const int errors = LogCount(LogLevel::Error);
        Start();
        EXPECT_EQ((c.income ? mc().txtUpgradeIncomeLevel : mc().txtUpgradeStartUnitsLevel)->text, "等级 1");
        ASSERT_TRUE(Click(c.income ? "UpgradeIncomeButton" : "UpgradeUnitsButton"));
        EXPECT_EQ(Settings::GetInt(keys::kMoney, -1), c.moneyAfter);
        EXPECT_EQ(Settings::GetInt(key.level, -9), c.levelAfter);
        EXPECT_EQ(Spent(), std::string(c.event).empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.event});
        EXPECT_EQ(LogCount(LogLevel::Error) - errors, 1);
    }
}

// Two presses pay for two levels, never for one level twice.
TEST_F(UpgradeTest, EachPressBuysOneLevel) {
    Settings::SetInt(keys::kMoney, 1000);
    Start();
    ASSERT_TRUE(Click("UpgradeIncomeButton"));
    ASSERT_TRUE(Click("UpgradeIncomeButton"));
    ASSERT_TRUE(Click("UpgradeIncomeButton")); // 0 left, 1250 asked
    EXPECT_EQ(Settings::GetInt(keys::kMoney, -1), 0);
    EXPECT_EQ(Settings::GetInt(keys::kUpIncomeLevel, -1), 2);
    EXPECT_EQ(Spent(), (std::vector<std::string>{"Upgrade income_001 250", "Upgrade income_002 750"}));
}

} // namespace
