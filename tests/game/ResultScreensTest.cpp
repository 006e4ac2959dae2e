// The result screens in their scenes: the win screen's bar, pointer, base and extra rewards; the lose
// screen's earnings, continue and skip; one payout whatever is pressed.
#include <algorithm>
#include <string>
#include <vector>

#include "game/LevelUI.h"
#include "game/LoseLevelUI.h"
#include "game/MainController.h"
#include "game/Money.h"
#include "game/SettingsKeys.h"
#include "platform/audio/Audio.h"
#include "platform/render/data/Render.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "services/AdManager.h"
#include "services/SDKManager.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

class ResultScreensTest : public GameFixture {
protected:
    // The local ad network fills nothing unless a test makes a rewarded ad ready.
    void SetUp() override {
        GameFixture::SetUp();
        Ads({});
    }
    void TearDown() override {
        AdMediation::SetScript(AdNetworkScript{});
        GameFixture::TearDown();
    }
    // No loads fill; a rewarded ad made ready (AdMediation::SetRewardedReady) plays `outcomes` in turn.
    static void Ads(std::vector<RewardedOutcome> outcomes) {
        AdNetworkScript script;
        script.mode = AdNetworkMode::NoFill;
        script.rewarded = std::move(outcomes);
        AdMediation::SetScript(script);
    }
    // Boots, then opens `scene` with the given earnings and finish multiplier (and a rewarded ad ready
    // when the screen opens, if asked).
    void Open(const std::string& scene, float income, float multiplier, int money = 0, int level = 0,
              bool adReady = false) {
        Settings::SetInt(keys::kLevel, level);
        Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1); // no first-launch balance report
        Launch();
        AdMediation::SetRewardedReady(adReady);
        Analytics::Reset();
        Analytics::Initialize();
        Settings::SetFloat(keys::kRColor, 0.2f); // the level's people colour
        Settings::SetFloat(keys::kGColor, 0.4f);
        Settings::SetFloat(keys::kBColor, 0.6f);
        Settings::SetFloat(keys::kIncome, income);
        Settings::SetFloat(keys::kMoneyMultiplier, multiplier);
        Settings::SetInt(keys::kMoney, money);
        LoadAndStart(scene);
    }
    // The advertisement pays its reward (as the ad manager calls the stored handler).
    static void AdRewards() {
        auto& reward = Quorvex::AdManager::Instance->OnRewardedAdReceivedRewardDelegate;
        ASSERT_TRUE(reward);
        reward("rewarded-unit", AdReward{"coins", 1});
    }
    static float ButtonAlpha(const char* name) {
        SceneObject* o = SceneObject::FindByName(name);
        return o ? OpacityGroup::EffectiveAlpha(*o) : -1;
    }
    static std::vector<std::string> Earned() { return ResourceEvents("source"); }
    static int HighlightedLabel(const LevelUI& ui) {
        int found = -1;
        for (int i = 0; i < static_cast<int>(ui.txtsMultiplier.size()); ++i)
            if (ui.txtsMultiplier[i]->color == ui.clrOn) {
                if (found >= 0) return -2; // more than one
                found = i;
            }
        return found;
    }
};

TEST_F(ResultScreensTest, ZoneTableAtAndBetweenItsBounds) {
    struct Case {
        float angle;
        int label; // -1: no zone
        int factor;
    };
    const Case cases[] = {{0, 3, 2},     {2.5f, 3, 2},   {3, -1, 0},     {3.5f, 2, 3},  {7, -1, 0},
                          {10.5f, 1, 4}, {11, -1, 0},    {11.5f, 0, 5},  {16.5f, 0, 5}, {17, -1, 0},
                          {20.5f, 4, 4}, {21, -1, 0},    {24.5f, 5, 3},  {25, -1, 0},   {27.5f, 6, 2},
                          {28, -1, 0},   {28.5f, -1, 0}, {359.5f, -1, 0}};
    for (const Case& c : cases) {
        const LevelUI::Zone* z = LevelUI::ZoneAt(c.angle);
        EXPECT_EQ(z ? z->label : -1, c.label) << c.angle;
        if (z) {
            EXPECT_EQ(z->factor, c.factor) << c.angle;
        }
    }
    const std::pair<float, float> rounding[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {10.5f, 10}, {11.5f, 12}};
    for (auto [in, out] : rounding)
        EXPECT_EQ(LevelUI::RoundEarnings(in), out) << in;
}

// The pointer sweeps up to 28.5 and back to -0.5 in half-degree steps, one a frame; the labels light
// in the order 3 2 1 0 4 5 6 on the way up and back down, with the amount of the zone; on a bound and
// above 28 the last zone's label and amount stay.
TEST_F(ResultScreensTest, PointerSweepsTheZonesUpAndDown) {
    Open("Win", 40, 2);
    auto& ui = Get<LevelUI>();
    Transform& pointer = ui.labelParent->transform;
    EXPECT_EQ(ui.txtExtraMoney->text, "80"); // earnings x multiplier until the pointer's next step
    Frames(1);
    std::vector<int> order;
    float lo = 1000, hi = -1000;
    for (int i = 0; i < 115; ++i) {
        float a = pointer.localEulerAngles().z;
        a = a > 180 ? a - 360 : a;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
        const int label = HighlightedLabel(ui);
        ASSERT_GE(label, 0);
        if (order.empty() || order.back() != label) order.push_back(label);
        const LevelUI::Zone* z = LevelUI::ZoneAt(pointer.localEulerAngles().z);
        if (z) {
            EXPECT_EQ(label, z->label) << a;
            EXPECT_EQ(ui.txtExtraMoney->text, Money::Prefixed("+", std::to_string(40 * z->factor))) << a;
        }
        Frames(1);
    }
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0, 4, 5, 6, 5, 4, 0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(lo, -0.5f);
    EXPECT_FLOAT_EQ(hi, 28.5f);

    // On a bound the previous zone's label and amount stay.
    ui.isStop = true;
    Frames(1);
    pointer.SetLocalEulerAngles({0, 0, 16});
    ui.direction = false;
    ui.isStop = false;
    ui.StartRoutine("labelMover"); // its first step at once: 16.5
    EXPECT_EQ(HighlightedLabel(ui), 0);
    Frames(1); // 17
    EXPECT_FLOAT_EQ(pointer.localEulerAngles().z, 17.0f);
    EXPECT_EQ(HighlightedLabel(ui), 0);
    EXPECT_EQ(ui.txtExtraMoney->text, "+200");
    Frames(1); // 17.5: the next zone
    EXPECT_EQ(HighlightedLabel(ui), 4);
    EXPECT_EQ(ui.txtExtraMoney->text, "+160");
}

// Earnings, the base amount and its report, and the labels of the screen.
TEST_F(ResultScreensTest, BaseRewardAmountsAndReport) {
    struct Case {
        float income, multiplier;
        int base, reported;
        const char* extraAtStart;
        const char* multi;
        int money = 300;
    };
    // At the money's ceiling the report says what was added.
    for (const Case& c : {Case{10.5f, 1.5f, 10, 10, "15", "x1"}, Case{11.5f, 2.5f, 12, 11, "28", "x2"},
                          Case{100, 1, 100, 47, "100", "x1", 2147483600}}) {
        SCOPED_TRACE(c.income);
        TearDown();
        SetUp();
        Open("Win", c.income, c.multiplier, c.money, 6);
        const int paid = static_cast<int>(std::min(static_cast<long long>(c.money) + c.base, 2147483647LL));
        auto& ui = Get<LevelUI>();
        EXPECT_EQ(ui.baseMoneyIncome, static_cast<float>(c.base));
        EXPECT_EQ(ui.txtBaseMoney->text, std::to_string(c.base));
        EXPECT_EQ(ui.txtExtraMulti->text, c.multi);
        EXPECT_EQ(ui.moneyTextAll->text, std::to_string(c.money));
        EXPECT_EQ(Camera::Main()->backgroundColor, Color(0.2f, 0.4f, 0.6f, 1));
        EXPECT_EQ(RenderSettings::fogColor, Color(0.2f, 0.4f, 0.6f, 1));
        // No advertisement: the extra-reward button is transparent; the base choice comes after 1 s.
        EXPECT_EQ(ButtonAlpha("ExtraRewardButton"), 0.0f);
        EXPECT_FALSE(ui.baseMoneyPanel->IsActiveSelf());
        Seconds(0.95);
        EXPECT_FALSE(ui.baseMoneyPanel->IsActiveSelf());
        Seconds(0.1);
        EXPECT_TRUE(ui.baseMoneyPanel->IsActiveSelf());
        Seconds(3);
        EXPECT_EQ(ButtonAlpha("ExtraRewardButton"), 0.0f); // for the whole visit

        ASSERT_TRUE(Click("BaseRewardButton"));
        ASSERT_TRUE(Click("BaseRewardButton")); // a second press in the same frame pays nothing
        ui.GetBaseMoney();
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), paid);
        EXPECT_EQ(Earned(),
                  std::vector<std::string>{"CompleteLevel level_win_0007 " + std::to_string(c.reported)});
        Frames(2);
        EXPECT_EQ(ActiveSceneName(), "Main");
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), paid);
    }
}

// Stopping in zone 4 with a base of 40 and watching the advertisement pays 200 once, reports it,
// loads "Main" and holds back the free upgrade offers; an advertisement that brings no reward pays
// nothing and leaves the base choice. Played through the local ad network (8 s ads).
TEST_F(ResultScreensTest, ExtraRewardThroughTheAdNetwork) {
    struct Case {
        const char* name;
        RewardedOutcome outcome;
        bool paid;
    };
    const Case cases[] = {{"reward", RewardedOutcome::RewardClose, true},
                          {"reward twice", RewardedOutcome::RewardRewardClose, true},
                          {"closed early", RewardedOutcome::Close, false},
                          {"display fails", RewardedOutcome::DisplayFail, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Ads({c.outcome});
        Open("Win", 40, 3, 100, 8, true);
        auto& ui = Get<LevelUI>();
        EXPECT_EQ(ButtonAlpha("ExtraRewardButton"), 0.0f); // until the first re-check
        ASSERT_TRUE(RunUntil([&] { return HighlightedLabel(ui) == 0; }, 2));
        EXPECT_EQ(ui.txtExtraMoney->text, "+200");
        ui.StopMultiplier();
        const float angle = ui.labelParent->transform.localEulerAngles().z;
        Seconds(0.95);
        EXPECT_FALSE(AdMediation::IsFullscreenAdOnScreen()); // asked for a second after the stop
        EXPECT_EQ(ButtonAlpha("ExtraRewardButton"), 1.0f);
        Seconds(0.1);
        EXPECT_EQ(AdMediation::rewardedShowCount(), 1);
        EXPECT_EQ(ui.txtExtraMoney->text, "+200"); // the pointer stopped with its zone
        EXPECT_EQ(ui.labelParent->transform.localEulerAngles().z, angle);
        ASSERT_TRUE(RunUntil([] { return !AdMediation::IsFullscreenAdOnScreen(); }, 10));
        Frames(2);
        EXPECT_EQ(Settings::HasKey(keys::kRewardPending), !c.paid); // paid with the reward
        if (c.paid) {
            EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 300);
            EXPECT_EQ(Settings::GetInt(keys::kLastBuyingLevelIncome, -1), 9);
            EXPECT_EQ(Settings::GetInt(keys::kLastBuyingLevelUnits, -1), 9);
            EXPECT_EQ(ActiveSceneName(), "Main");
            Seconds(1.1);
            EXPECT_EQ(Earned(), std::vector<std::string>{"CompleteLevel level_win_0009 200"});
            EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 300);
        } else {
            EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 100);
            EXPECT_FALSE(Settings::HasKey(keys::kLastBuyingLevelIncome));
            EXPECT_EQ(ActiveSceneName(), "Win");
            ASSERT_TRUE(RunUntil([&] { return ui.baseMoneyPanel->IsActiveSelf(); }, 3)); // 3 s after the open
            ASSERT_TRUE(Click("BaseRewardButton"));
            EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 140);
            EXPECT_FALSE(Settings::HasKey(keys::kRewardPending));
        }
    }
}

// The base reward is owed from the frame that counts the level as won until a button pays; a game
// scene that opens while it is still owed (the game ended on the win screen) pays it once. A value
// there that is no amount pays nothing.
TEST_F(ResultScreensTest, ARewardLeftOwedIsPaidByTheNextGameScene) {
    struct Case {
        const char* name;
        const char* stored; // "": as the win screen left it (a base of 40)
        int paid;
    };
    const Case cases[] = {{"left on the screen", "", 40}, {"negative", "-5", 0}, {"a string", "s", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Open("Win", 40.4f, 3, 100, 8);
        EXPECT_EQ(Settings::GetInt(keys::kLevel, 0), 9);
        EXPECT_EQ(Settings::GetInt(keys::kRewardPending, -1), 40);
        EXPECT_FALSE(Settings::HasPendingChanges()); // committed with the level advance
        if (std::string(c.stored) == "s")
            Settings::SetString(keys::kRewardPending, "40");
        else if (*c.stored)
            Settings::SetInt(keys::kRewardPending, std::stoi(c.stored));
        LoadAndStart("Main");
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 100 + c.paid);
        EXPECT_EQ(Get<MainController>().moneyTxt->text, std::to_string(100 + c.paid));
        EXPECT_FALSE(Settings::HasKey(keys::kRewardPending));
        EXPECT_EQ(Earned(), c.paid ? std::vector<std::string>{"CompleteLevel level_win_0009 40"}
                                   : std::vector<std::string>{});
        LoadAndStart("Main");
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 100 + c.paid);
    }
}

// An extra reward beyond the int range fills the money to its end, and reports what it added.
TEST_F(ResultScreensTest, AnExtraRewardBeyondTheIntRangeSaturates) {
    struct Case {
        float income;
        int money;
        const char* label;
        int moneyAfter;
    };
    const Case cases[] = {{1e9f, 100, "+5000000000", 2147483647},
                          {1e20f, 0, "+5e+20", 2147483647},
                          {40, 2147483600, "+200", 2147483647},
                          {40, 100, "+200", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        Open("Win", c.income, 3, c.money, 8);
        auto& ui = Get<LevelUI>();
        ASSERT_TRUE(RunUntil([&] { return HighlightedLabel(ui) == 0; }, 2));
        ASSERT_EQ(ui.txtExtraMoney->text, c.label);
        ui.StopMultiplier();
        Seconds(1.1);
        AdRewards();
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), c.moneyAfter);
        EXPECT_FALSE(Settings::HasKey(keys::kRewardPending));
        // The amount reported (the analytics record holds it as a float, too coarse to tell).
        EXPECT_EQ(Quorvex::SDKManager::Instance->CoinValue, c.moneyAfter - c.money);
        Seconds(1.1);
        // One report (counted, not read: the record's float amount may lie beyond the int range).
        const auto events = Analytics::Events();
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const auto& e) { return e.value("kind", "") == "resource"; }),
                  1);
    }
}

// One payout per visit whatever arrives: a second reward, the base after the reward, a reward after
// the base, or a reward after the screen is gone.
TEST_F(ResultScreensTest, OnePayoutPerVisit) {
    Open("Win", 40, 3, 100);
    auto& ui = Get<LevelUI>();
    ui.StopMultiplier();
    Seconds(1.1); // the request is made (nothing is ready: the not-available handler does nothing)
    AdRewards();
    AdRewards();
    ui.GetBaseMoney();
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 100 + 120);

    TearDown();
    SetUp();
    Open("Win", 40, 3, 100);
    Get<LevelUI>().StopMultiplier();
    Seconds(1.1);
    ASSERT_TRUE(Click("BaseRewardButton"));
    AdRewards(); // the base was taken: the late reward pays nothing
    Frames(2);
    ASSERT_EQ(ActiveSceneName(), "Main");
    AdRewards(); // nor once the screen is gone
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 140);
    EXPECT_EQ(ActiveSceneName(), "Main");
}

// The extra-reward button is seen only once a one-second re-check finds an ad ready, and only if one
// was ready when the screen opened.
TEST_F(ResultScreensTest, ExtraRewardButtonFollowsAvailability) {
    struct Case {
        const char* name;
        bool readyAtOpen;
        double takenAt, readyAt; // < 0: never
        double visibleFrom;      // < 0: never
    };
    const Case cases[] = {{"ready 2.5 s in", false, -1, 2.5, -1},
                          {"ready at the open", true, -1, -1, 1.0},
                          {"gone at the first check, back after it", true, 0.5, 1.5, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Open("Win", 40, 3, 100, 0, c.readyAtOpen);
        const double opened = Time::now();
        double visible = -1;
        bool taken = false, back = false;
        while (Time::now() - opened < 5) {
            const double t = Time::now() - opened;
            if (!taken && c.takenAt >= 0 && t >= c.takenAt) {
                AdMediation::SetRewardedReady(false);
                taken = true;
            }
            if (!back && c.readyAt >= 0 && t >= c.readyAt) {
                AdMediation::SetRewardedReady(true);
                back = true;
            }
            Frames(1);
            if (visible < 0 && ButtonAlpha("ExtraRewardButton") > 0) visible = Time::now() - opened;
        }
        if (c.visibleFrom < 0)
            EXPECT_LT(visible, 0);
        else
            EXPECT_NEAR(visible, c.visibleFrom, 0.02);
        // The base choice: 3 s when an ad was ready at the open, else 1 s.
        EXPECT_TRUE(Get<LevelUI>().baseMoneyPanel->IsActiveSelf());
    }
}

TEST_F(ResultScreensTest, LoseScreenShowsTheEarningsThenContinue) {
    Open("Lose", 7.0f, 2.5f, 57, 4);
    auto& ui = Get<LoseLevelUI>();
    EXPECT_EQ(ui.txtBaseMoney->text, "7");
    EXPECT_EQ(ui.txtExtraMoney->text, "7");
    EXPECT_EQ(ui.txtExtraMulti->text, "x2");
    EXPECT_EQ(ui.moneyTextAll->text, "57");
    EXPECT_EQ(ButtonAlpha("SkipLevelButton"), 0.0f);
    EXPECT_FALSE(ui.baseMoneyPanel->IsActiveSelf());
    EXPECT_FALSE(ui.continueButton->object().IsActiveSelf());
    Seconds(0.45);
    EXPECT_FALSE(ui.continueButton->object().IsActiveSelf());
    Seconds(0.1);
    EXPECT_TRUE(ui.baseMoneyPanel->IsActiveSelf());
    EXPECT_TRUE(ui.continueButton->object().IsActiveSelf());
    Seconds(3);
    EXPECT_EQ(ButtonAlpha("SkipLevelButton"), 0.0f); // for the whole visit
    ASSERT_TRUE(Click("SkipLevelButton"));           // transparent: it does not take the press
    EXPECT_EQ(Quorvex::AdManager::Instance->OnRewardedAdReceivedRewardDelegate, nullptr);
    ASSERT_TRUE(Click("ContinueButton"));
    Frames(2);
    EXPECT_EQ(ActiveSceneName(), "Main");
    EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), 4);
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 57);
}

// Continue and skip pressed in one frame: the first press acted on wins, the other starts nothing. A
// skip without an advertisement to show is not acted on, so continue still goes.
TEST_F(ResultScreensTest, ContinueAndSkipInOneFrame) {
    struct Case {
        const char* name;
        bool skipFirst, adReady;
        int shows, level;
    };
    const Case cases[] = {{"skip, then continue", true, true, 1, 5},
                          {"continue, then skip", false, true, 0, 4},
                          {"skip without an ad, then continue", true, false, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Ads({RewardedOutcome::RewardClose});
        Open("Lose", 3, 1, 10, 4, true);
        Seconds(1.05); // the skip button is seen, the continue button shown
        AdMediation::SetRewardedReady(c.adReady);
        // (A continue press after a skip's ad has started may also be dropped by the ad's cover.)
        for (const char* button : c.skipFirst ? std::vector{"SkipLevelButton", "ContinueButton"}
                                              : std::vector{"ContinueButton", "SkipLevelButton"})
            Click(button);
        EXPECT_EQ(AdMediation::rewardedShowCount(), c.shows);
        EXPECT_EQ(AudioListener::PlayCount("click"), c.shows ? 0 : 1);
        ASSERT_TRUE(RunUntil([] { return !AdMediation::IsFullscreenAdOnScreen(); }, 10));
        Frames(2);
        EXPECT_EQ(ActiveSceneName(), "Main");
        EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), c.level);
    }
}

// The bottom buttons of both screens rise clear of a banner along the bottom (it covers from 1180
// down), and stay where they were without one.
TEST_F(ResultScreensTest, BottomButtonsClearABanner) {
    struct Case {
        const char* scene;
        std::vector<const char*> buttons;
    };
    const Case cases[] = {{"Win", {"BaseRewardButton", "ExtraRewardButton"}},
                          {"Lose", {"ContinueButton", "SkipLevelButton"}}};
    for (const Case& c : cases) {
        for (bool banner : {false, true}) {
            SCOPED_TRACE(std::string(c.scene) + (banner ? " with a banner" : " without a banner"));
            TearDown();
            SetUp();
            if (banner) AllowBanner();
            Open(c.scene, 40, 3, 100);
            Seconds(3.1); // the ads have loaded, the banner shows; every button is shown
            ASSERT_EQ(AdMediation::VisibleBanner().has_value(), banner);
            float lowest = 0;
            for (const char* name : c.buttons) {
                SceneObject* o = SceneObject::FindByName(name);
                ASSERT_TRUE(o && o->IsActive()) << name;
                const Rect r = o->GetComponent<UIRect>()->ReferenceRect();
                lowest = std::max(lowest, r.y + r.h);
            }
            if (banner)
                EXPECT_LE(lowest, 1175.0f);
            else
                EXPECT_GT(lowest, 1200.0f); // the layout without a banner uses the whole screen
        }
    }
}

// A paid skip at level 4 stores 5 once and loads "Main" (label 6); an advertisement closed before its
// reward leaves the level and the scene. Played through the local ad network.
TEST_F(ResultScreensTest, PaidSkip) {
    for (RewardedOutcome outcome : {RewardedOutcome::RewardRewardClose, RewardedOutcome::Close}) {
        const bool rewarded = outcome != RewardedOutcome::Close;
        SCOPED_TRACE(rewarded);
        TearDown();
        SetUp();
        Ads({outcome});
        Open("Lose", 3, 1, 10, 4, true);
        EXPECT_EQ(ButtonAlpha("SkipLevelButton"), 0.0f);
        Seconds(1.05);
        EXPECT_EQ(ButtonAlpha("SkipLevelButton"), 1.0f);
        ASSERT_TRUE(Click("SkipLevelButton"));
        EXPECT_TRUE(AdMediation::IsFullscreenAdOnScreen());
        ASSERT_TRUE(RunUntil([] { return !AdMediation::IsFullscreenAdOnScreen(); }, 10));
        Frames(2);
        if (rewarded) {
            EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), 5);
            ASSERT_EQ(ActiveSceneName(), "Main");
            EXPECT_EQ(Get<MainController>().levelNumberText->text, "关卡 6");
        } else {
            EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), 4);
            EXPECT_EQ(ActiveSceneName(), "Lose");
            EXPECT_TRUE(Get<LoseLevelUI>().continueButton->object().IsActiveSelf());
        }
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 10);
    }
}

} // namespace
