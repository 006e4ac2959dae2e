#include <optional>

#include "game/LevelUI.h"
#include "game/Money.h"
#include "game/SettingsKeys.h"
#include "platform/storage/Settings.h"
#include "support/GameFixture.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace {

class LevelUITest : public HeadlessGame {};

TEST_F(LevelUITest, EarningsRoundHalvesToEven) {
    const std::pair<float, float> cases[] = {{2.5f, 2},   {3.5f, 4}, {-2.5f, -2},
                                             {51.0f, 51}, {1.4f, 1}, {17.6f, 18}};
    for (auto [in, out] : cases)
        EXPECT_EQ(LevelUI::RoundEarnings(in), out) << in;
}

// What a label holds as an amount: digits or the short form of a large amount, held to the int range.
TEST_F(LevelUITest, AmountsReadBackFromLabels) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"+200", 200},
        {"200", 200},
        {"-5", -5},
        {"+2147483647", 2147483647},
        {"+2147483648", 2147483647},
        {"+99999999999999999999999", 2147483647},
        {"+5e+20", 2147483647},
        {"+1e999", 2147483647},
        {"+-3000000000", -2147483647 - 1},
        {"+1e-999", 0},
        {"+12.7", 12},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+ 5", std::nullopt},
        {"+5x", std::nullopt},
        {"+inf", std::nullopt},
        {"+nan", std::nullopt},
        {"+0x10", std::nullopt},
    };
    for (const auto& [label, amount] : cases)
        EXPECT_EQ(Money::Parse(label), amount) << label;
}

// The payout on the win scene, as it is built.
class WinPayoutTest : public GameFixture {
protected:
    // The win screen, opened with these earnings and this money.
    LevelUI& OpenWin(float income, int money) {
        Settings::SetFloat(keys::kIncome, income);
        Settings::SetInt(keys::kMoney, money);
        LoadAndStart("Win");
        return Get<LevelUI>();
    }
};

TEST_F(WinPayoutTest, BaseRewardIsPaidOnce) {
    Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1); // no first-launch balance report
    Launch();
    LevelUI& ui = OpenWin(61.5f, 300);
    EXPECT_EQ(ui.baseMoneyIncome, 62.0f);
    ui.GetBaseMoney();
    ui.GetBaseMoney();
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 362);
}

// Money near the top of the int range stops there instead of wrapping negative, whatever the stored
// income (a float far beyond the int range included).
TEST_F(WinPayoutTest, ThePaidRewardSaturatesTheMoney) {
    const struct {
        int money;
        float income;
        int want;
    } cases[] = {
        {2147483600, 100.0f, 2147483647},
        {2147483647, 1e20f, 2147483647},
        {-2147483645, -1e20f, -2147483647 - 1},
        {5, 20.0f, 25},
    };
    Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1);
    Launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        OpenWin(c.income, c.money).GetBaseMoney();
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), c.want);
    }
}

} // namespace
