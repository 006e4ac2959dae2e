// The autoplay bot plays the economy: its JSON lines account for every coin of the stored money, and
// its purchases follow the price table.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoPlayer.h"
#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Scene.h"
#include "platform/input/Pointer.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UIRect.h"
#include "services/GdprConsentManager.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

class AutoPlayerTest : public GameFixture {
protected:
    // Plays `levels` levels and returns the bot's lines.
    std::vector<nlohmann::json>
    Play(int levels, app::AutoPlayer::ConsentAnswer consent = app::AutoPlayer::ConsentAnswer::Both) {
        std::FILE* out = std::tmpfile();
        app::AutoPlayer bot(levels, consent, out);
        if (!Scene::Active()) Launch();
        for (int frame = 0; frame < 60 * 60 * levels && !bot.Done(); ++frame) {
            bot.BeforeFrame();
            Frames(1);
        }
        EXPECT_TRUE(bot.Done());
        EXPECT_FALSE(bot.Stuck());
        std::vector<nlohmann::json> lines;
        std::rewind(out);
        char buf[4096];
        while (std::fgets(buf, sizeof buf, out))
            lines.push_back(nlohmann::json::parse(buf));
        std::fclose(out);
        return lines;
    }
};

TEST_F(AutoPlayerTest, MoneyIsPaidMinusSpentAndPricesFollowTheTable) {
    Settings::SetInt(keys::kMoney, 1200); // enough for purchases from the first menu on
    const auto lines = Play(14);
    ASSERT_EQ(lines.size(), 14u);
    long long money = 1200;
    int units = 0, income = 0;
    const int price[] = {250, 750, 1250, 2000, 4000};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.dump());
        const std::string reward = l["reward"];
        const int base = static_cast<int>(std::nearbyint(l["income"].get<double>()));
        if (l["result"] == "win") {
            // The local ad network fills: the bot stops the pointer in the x5 zone and watches the ad.
            EXPECT_EQ(reward, "extra");
            EXPECT_EQ(l["paid"].get<int>(), 5 * base);
        } else {
            EXPECT_TRUE(reward == "none" || reward == "skip");
            EXPECT_EQ(l["paid"].get<int>(), l["money_picked"].get<int>());
        }
        // The menu bought levels at their table prices (a free level costs nothing).
        const int nu = l["upgrades"]["units"], ni = l["upgrades"]["income"];
        ASSERT_GE(nu, units);
        ASSERT_GE(ni, income);
        int full = 0;
        for (int k = units; k < nu; ++k)
            full += price[k];
        for (int k = income; k < ni; ++k)
            full += price[k];
        const int spent = l["spent"];
        const bool freeLevel = (units == 1 && nu > 1) || (income == 1 && ni > 1);
        EXPECT_TRUE(spent == full || (freeLevel && spent == full - 750)) << spent << " of " << full;
        units = nu;
        income = ni;
        money += l["paid"].get<int>() - spent + l["offline"].get<int>();
    }
    EXPECT_GT(units, 1);
    EXPECT_EQ(Settings::GetInt(keys::kMoney, -1), money);
    EXPECT_EQ(Settings::GetInt(keys::kUpUnitsLevel, -1), units);
    if (units > 0 && units < 5) {
        EXPECT_EQ(Settings::GetInt(keys::kUpUnitsCost, -1), MainController::NextUpgradeCost(units));
    }
}

// A level lost three times is skipped on its third lose screen (the skip button shows: the ad network
// fills), and the run goes on with the next level.
TEST_F(AutoPlayerTest, ThirdLossOfALevelSkipsIt) {
    Settings::SetInt(keys::kLevel, 46); // the 47th level, which the bot loses from one member with this seed
    const auto lines = Play(4);
    ASSERT_EQ(lines.size(), 4u);
    std::map<int, int> losses;
    int skips = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        SCOPED_TRACE(l.dump());
        const int level = l["level"];
        if (l["result"] == "lose") ++losses[level];
        const bool third = l["result"] == "lose" && losses[level] == 3;
        EXPECT_EQ(l["reward"] == "skip", third);
        if (third) {
            ++skips;
            if (i + 1 < lines.size()) {
                EXPECT_EQ(lines[i + 1]["level"].get<int>(), level + 1);
            }
        }
    }
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), 48);
}

// A first start left unanswered: the consent window waits on the menu, and the menu's buttons, the
// window's own buttons and the play area around them all take a finger; the bot buys and plays on.
TEST_F(AutoPlayerTest, UnansweredConsentWindowLeavesTheMenuPlayable) {
    using Quorvex::GdprConsentManager;
    Settings::SetInt(keys::kMoney, 1200);
    Launch();
    ASSERT_TRUE(
        RunUntil([] { return GdprConsentManager::Instance && GdprConsentManager::Instance->IsOpen(); }));
    for (const char* name :
         {"UpgradeUnitsButton", "UpgradeIncomeButton", "SettingsButton", "AcceptConsentButton",
          "ManageConsentButton", "ExplainConsentButton", "PrivacyPolicyLink"}) {
        SceneObject* o = SceneObject::FindByName(name);
        ASSERT_TRUE(o && o->IsActive()) << name;
        const Vec2 at =
            PointerDispatcher::ReferenceToWindow(o->GetComponent<UIRect>()->ReferenceRect().center());
        SceneObject* hit = PointerDispatcher::HitTest(at);
        EXPECT_TRUE(hit && (hit == o || hit->transform.IsChildOf(o->transform))) << name << " is covered";
    }
    // Beside its buttons the window lets a press through to the play area (a tap there starts the run).
    const Vec2 body =
        SceneObject::FindByName("ConsentWindow")->GetComponent<UIRect>()->ReferenceRect().center();
    SceneObject* under = PointerDispatcher::HitTest(PointerDispatcher::ReferenceToWindow(body));
    EXPECT_TRUE(under && under->name == "PlayArea") << (under ? under->name : "nothing");
    const auto lines = Play(2, app::AutoPlayer::ConsentAnswer::None);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GT(lines[0]["spent"].get<int>(), 0) << lines[0].dump();
    EXPECT_GT(lines[0]["upgrades"]["units"].get<int>() + lines[0]["upgrades"]["income"].get<int>(), 0);
    EXPECT_FALSE(GdprConsentManager::HasConsentVerified());
    EXPECT_TRUE(GdprConsentManager::Instance->IsOpen());
}

} // namespace
