// The game flow controller in the real game scene: creation and start steps, the delayed analytics
// start event, the run start, the settings and debug controls.
#include <string>
#include <vector>

#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Scene.h"
#include "platform/render/data/Render.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "services/SDKManager.h"
#include "support/GameFixture.h"
#include "wheel/CircleRotator.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"
#include "wheel/ParticleController.h"

using namespace engine;

namespace {

// Tests write the settings that shape a start before they call Launch, because the start steps
// read them. A setting changed later shows only where the controller reads it again or the scene
// is reloaded.
class MainControllerTest : public GameFixture {
protected:
    // Looked up again on every call. A test that reloads the scene or launches again therefore
    // reads the current controller, not the destroyed one.
    MainController& mc() { return Get<MainController>(); }
    // The instance is dereferenced unchecked, so these tests use it only after Launch.
    Quorvex::SDKManager& hub() { return *Quorvex::SDKManager::Instance; }
};

TEST_F(MainControllerTest, FirstStartOnAnEmptyStore) {
    Launch();
    EXPECT_EQ(mc().levelNumberText->text, "关卡 1");
    // The fallbacks -1 and "" differ from the values expected, so these checks pass only if the
    // start really wrote the keys.
    EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), 0);
    EXPECT_EQ(Settings::GetInt(keys::kAudio, -1), 1);
    EXPECT_EQ(Settings::GetInt(keys::kVibro, -1), 1);
    EXPECT_EQ(Settings::GetString(keys::kDebug, ""), "off");
    EXPECT_FALSE(mc().debugBttns->IsActiveSelf());
    EXPECT_TRUE(mc().audioToggle->isOn());
    EXPECT_TRUE(mc().vibrationToggle->isOn());
    EXPECT_EQ(hub().totalGamesThisSession, 1); // the level start was reported once
    EXPECT_FALSE(mc().isGame);
    EXPECT_FALSE(mc().trailObject->IsActiveSelf());
    EXPECT_TRUE(mc().menuUI->IsActiveSelf());
    EXPECT_EQ(mc().moneyTxt->text, "0");
    EXPECT_EQ(mc().txtUpgradeStartUnitsCost->text, "250");
    EXPECT_EQ(mc().txtUpgradeIncomeLevel->text, "等级 1");
}

TEST_F(MainControllerTest, LevelLabelAndDelayedStartEventName) {
    struct Case {
        // Stored levels count from 0, while the label and the event count from 1. The event pads
        // the number to four digits and lets longer ones grow: 9 gives 0010, 12344 gives 12345.
        int level;
        const char* label;
        const char* event;
    };
    for (const Case& c :
         {Case{9, "关卡 10", "start Level-0010"}, Case{12344, "关卡 12345", "start Level-12345"}}) {
        SCOPED_TRACE(c.level);
        // Each case needs an empty store and a new game. The framework has already run SetUp and
        // will run TearDown after the body, so tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        Settings::SetInt(keys::kLevel, c.level);
        // With consent stored, the services are up by the end of Launch. Without it, as in the
        // waiting test below, sdkInitialized stays false until the test sets it.
        Settings::SetInt(keys::kHasAnalyticsConsent, 1);
        Launch();
        EXPECT_EQ(mc().levelNumberText->text, c.label);
        ASSERT_TRUE(hub().sdkInitialized);
        // The two waits bracket the 2 s delay: nothing at 1.9 s, the event by 2.1 s.
        Seconds(1.9);
        EXPECT_TRUE(Progressions().empty());
        Seconds(0.2);
        EXPECT_EQ(Progressions(), std::vector<std::string>{c.event});
    }
}

// The flag says whether a level is stored. A missing key and a stored 0 both give level 1, and a
// stored 41 gives 42.
TEST_F(MainControllerTest, LevelLabelWithoutTheKeyReadsTheFirstLevel) {
    EXPECT_EQ(MainController::LevelLabel(false, 0), "关卡 1");
    EXPECT_EQ(MainController::LevelLabel(true, 0), "关卡 1");
    EXPECT_EQ(MainController::LevelLabel(true, 41), "关卡 42");
}

// Services that become ready at `readyAt` seconds: the start event goes out at `sentAt`, or never.
TEST_F(MainControllerTest, StartEventWaitsForTheServices) {
    struct Case {
        double readyAt;
        double sentAt; // < 0: never
    };
    // The rows fit a look at 2 s and a last one at 12 s. Services ready at 1.5 make the first; at
    // 5.0 they miss it and the event waits until 12; at 13.0 both have passed.
    for (const Case& c : {Case{1.5, 2.0}, Case{5.0, 12.0}, Case{13.0, -1}}) {
        SCOPED_TRACE(c.readyAt);
        TearDown();
        SetUp();
        Launch();
        ASSERT_FALSE(hub().sdkInitialized);
        double sentAt = -1;
        // "Never" means not within 14 s, which leaves 2 s of margin after the last expected send.
        while (Time::now() < 14.0) {
            // No consent is stored here, so the test brings the services up itself. Both steps
            // happen between two frames, so the controller sees them together.
            if (!hub().sdkInitialized && Time::now() >= c.readyAt) {
                Analytics::Initialize();
                hub().sdkInitialized = true;
            }
            Frames(1);
            if (sentAt < 0 && !Progressions().empty()) sentAt = Time::now();
        }
        if (c.sentAt < 0) {
            EXPECT_TRUE(Progressions().empty());
        } else {
            // Only the first frame that shows the event is recorded. The tolerance is slightly
            // more than one frame at 60 a second (about 0.017 s).
            EXPECT_NEAR(sentAt, c.sentAt, 0.02);
            EXPECT_EQ(Progressions(), std::vector<std::string>{"start Level-0001"});
        }
    }
}

TEST_F(MainControllerTest, FirstPressStartsTheRunOnce) {
    Launch();
    HoldWheel();
    auto& ring = Get<CircleStack>();
    // Asserted rather than expected, because the next line reads element 0.
    ASSERT_EQ(ring.myParticles.size(), 1u);
    auto* member = ring.myParticles[0]->GetComponent<ParticleController>();
    Tap({360, 640});
    // These effects are there right after the press. The trail and the turning are still off and
    // come with the next frame.
    EXPECT_TRUE(mc().isGame);
    EXPECT_FALSE(mc().menuUI->IsActiveSelf());
    EXPECT_FLOAT_EQ(mc().crclMover->linearSpeed, 15.0f);
    EXPECT_FALSE(mc().rttr->isRotate);
    EXPECT_FALSE(mc().trailObject->IsActiveSelf());
    EXPECT_EQ(member->animController->state(), "on");
    Frames(1);
    EXPECT_TRUE(mc().trailObject->IsActiveSelf());
    EXPECT_TRUE(mc().rttr->isRotate);
    EXPECT_TRUE(mc().isTrailActive);
    EXPECT_FLOAT_EQ(mc().crclMover->linearSpeed, 17.0f); // the motion step took over

    const auto triggersAfterFirst = member->animController->triggers().size();
    Tap({360, 640});
    Seconds(0.5);
    // "on" once more from the running pose's second step, nothing from the second press.
    EXPECT_EQ(member->animController->triggers().size(), triggersAfterFirst + 1);
    EXPECT_TRUE(ring.isFirst);
    // With the frame and the 0.5 s above, this makes about 3.1 s since the start, just past the
    // settling time.
    Seconds(2.6);
    EXPECT_FALSE(ring.isFirst); // the ring settles 3 s after the start
    EXPECT_TRUE(mc().crclMover->isRecalculate);
}

// The run's money label shows the stored money from the moment the run starts, whatever changed it on
// the menu; money picked up in the run comes on top.
TEST_F(MainControllerTest, TheRunsMoneyLabelShowsTheStoredMoney) {
    struct Case {
        const char* name;
        const char* button; // pressed on the menu; nullptr: the debug coins
        const char* shown;
    };
    // Both rows start from 300: the units upgrade costs 250 and leaves 50, the debug coins add
    // 1000 and make 1300.
    for (const Case& c :
         {Case{"a purchase", "UpgradeUnitsButton", "50"}, Case{"debug coins", nullptr, "1300"}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Settings::SetInt(keys::kMoney, 300);
        Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1);
        Launch();
        HoldWheel();
        if (c.button)
            ASSERT_TRUE(Click(c.button));
        else
            mc().AddCoins();
        Tap({360, 640});
        Frames(1);
        EXPECT_EQ(mc().crclMover->txtMoney->text, c.shown);
        mc().crclMover->moneyLevelIncome = 4; // four pieces picked up
        mc().UpdateMoneyText();
        // The label adds the run's pickups to the stored money: 50 + 4 = 54 and 1300 + 4 = 1304.
        EXPECT_EQ(mc().crclMover->txtMoney->text, std::to_string(std::stoi(c.shown) + 4));
    }
}

TEST_F(MainControllerTest, SettingsPanelStopsTheTimedRoutines) {
    Settings::SetInt(keys::kHasAnalyticsConsent, 1);
    Launch();
    Seconds(1.0);
    ASSERT_TRUE(Click("SettingsButton"));
    EXPECT_EQ(Time::scale(), 0.0f);
    EXPECT_TRUE(SceneObject::FindByName("SettingsPanel"));
    // Time is stopped, so these 5 s do not count toward the 2 s delay. After closing, 1.0 + 0.9 =
    // 1.9 s is still too early, and 0.2 s more passes it.
    Seconds(5);
    EXPECT_TRUE(Progressions().empty());
    ASSERT_TRUE(Click("CloseSettingsButton"));
    EXPECT_EQ(Time::scale(), 1.0f);
    EXPECT_FALSE(SceneObject::FindByName("SettingsPanel"));
    Seconds(0.9);
    EXPECT_TRUE(Progressions().empty());
    Seconds(0.2);
    EXPECT_EQ(Progressions(), std::vector<std::string>{"start Level-0001"});

    // The ring's settling waits the same way (the settings operations stop time during a run too).
    HoldWheel();
    Tap({360, 640});
    Seconds(1.0);
    mc().ClickOnOpenSettings();
    Seconds(5);
    EXPECT_TRUE(Get<CircleStack>().isFirst);
    mc().ClickOnCloseSettings();
    // 1.0 s before the pause and 1.9 s after it make 2.9 s, short of the 3 s the ring needs; the
    // last 0.2 s takes it to 3.1 s.
    Seconds(1.9);
    EXPECT_TRUE(Get<CircleStack>().isFirst);
    Seconds(0.2);
    EXPECT_FALSE(Get<CircleStack>().isFirst);
}

TEST_F(MainControllerTest, SoundAndHapticsToggles) {
    Settings::SetInt(keys::kAudio, 0);
    Launch();
    EXPECT_FALSE(mc().audioToggle->isOn());
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    Click("SettingsButton");
    Click("AudioToggle");
    EXPECT_EQ(Settings::GetInt(keys::kAudio, -1), 1);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    // The first start stored 1 for this key, so the first click turns it off and the second turns
    // it on again.
    Click("VibrationToggle");
    EXPECT_EQ(Settings::GetInt(keys::kVibro, -1), 0);
    Click("VibrationToggle");
    EXPECT_EQ(Settings::GetInt(keys::kVibro, -1), 1);
}

TEST_F(MainControllerTest, DebugSwitchTwiceLeavesEverythingAsItWas) {
    Launch();
    Click("SettingsButton");
    Click("DebugSwitch");
    EXPECT_EQ(Settings::GetString(keys::kDebug, ""), "on");
    EXPECT_TRUE(mc().debugBttns->IsActiveSelf());
    Click("DebugSwitch");
    EXPECT_EQ(Settings::GetString(keys::kDebug, ""), "off");
    EXPECT_FALSE(mc().debugBttns->IsActiveSelf());
}

TEST_F(MainControllerTest, PeopleColourButtonStoresReloadsAndTintsAgain) {
    Launch();
    // A copy, because the reload below replaces the controller that holds the colour.
    const Color off = mc().OffPplsColor;
    // With nothing stored the button wears OnPplsColor; once 1 is stored it wears OffPplsColor.
    EXPECT_EQ(mc().pplsColorBttn->color, mc().OnPplsColor);
    Click("SettingsButton");
    Click("PeopleColorButton");
    EXPECT_EQ(Settings::GetInt(keys::kPplsColor, -1), 1);
    EXPECT_EQ(mc().pplsColorBttn->color, off);
    // The click only requests the load, so the colour checked above was still the old scene's
    // button. The checks after the two frames read the new one.
    EXPECT_TRUE(SceneManager::IsLoadPending());
    Frames(2);
    // Opening the settings had stopped time, so the reload has to bring the scale back to 1.
    EXPECT_EQ(Time::scale(), 1.0f); // the reloaded scene runs
    EXPECT_EQ(mc().pplsColorBttn->color, off);
    EXPECT_FALSE(mc().isGame);
}

TEST_F(MainControllerTest, DebugLevelButtons) {
    Settings::SetInt(keys::kLevel, 3);
    Settings::SetString(keys::kDebug, "on");
    Launch();
    EXPECT_TRUE(mc().debugBttns->IsActiveSelf());
    struct Step {
        const char* button;
        int level; // -1: the key is gone
        const char* label;
    };
    // The steps build on one another, so their order matters: 3, 4, 3, no key, 0, 0. Going back
    // after the deletion stops at level 0 instead of reaching -1.
    for (const Step& s : {Step{"DebugNext", 4, "关卡 5"}, Step{"DebugPrevious", 3, "关卡 4"},
                          Step{"DebugDelete", -1, "关卡 1"}, Step{"DebugPrevious", 0, "关卡 1"},
                          Step{"DebugReset", 0, "关卡 1"}}) {
        SCOPED_TRACE(s.button);
        ASSERT_TRUE(Click(s.button));
        // The store is read right after the click, before a frame can reload the scene, since a
        // start without a stored level writes 0.
        if (s.level < 0) {
            EXPECT_FALSE(Settings::HasKey(keys::kLevel));
        } else {
            EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), s.level);
        }
        Frames(1); // the reload happens at the end of this frame
        EXPECT_EQ(mc().levelNumberText->text, s.label);
        Frames(1);
    }
    // Coins need no reload: the store and the label both change within the click.
    Click("DebugCoins");
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 1000);
    EXPECT_EQ(mc().moneyTxt->text, "1000");
}

TEST_F(MainControllerTest, UpgradePanelLooks) {
    struct Case {
        int money, unitsLevel, unitsCost;
        bool unitsAvailable;
        const char* unitsCostLabel;
        const char* unitsLevelLabel;
    };
    // 300 covers the cost of 250, and 4000 against 4000 shows that an exact match is enough. At
    // stored level 5 the upgrade is used up: the label reads "max" and it stays unavailable,
    // although 9000 exceeds the cost.
    for (const Case& c :
         {Case{0, 0, 250, false, "250", "等级 1"}, Case{300, 0, 250, true, "250", "等级 1"},
          Case{4000, 4, 4000, true, "4000", "等级 5"}, Case{9000, 5, 4000, false, "max", "等级 6"}}) {
        SCOPED_TRACE(c.money);
        TearDown();
        SetUp();
        Settings::SetInt(keys::kMoney, c.money);
        Settings::SetInt(keys::kUpUnitsLevel, c.unitsLevel);
        Settings::SetInt(keys::kUpUnitsCost, c.unitsCost);
        Launch();
        EXPECT_EQ(mc().txtUpgradeStartUnitsCost->text, c.unitsCostLabel);
        EXPECT_EQ(mc().txtUpgradeStartUnitsLevel->text, c.unitsLevelLabel);
        EXPECT_EQ(mc().imgUnitsBackgroundUpgrade->color, c.unitsAvailable
                                                             ? mc().clrAvailableUnitsBackgroundUpgrade
                                                             : mc().clrUnavailableBackgroundUpgrade);
        EXPECT_EQ(mc().backBackgroundUnitsUpgrade_2->color,
                  c.unitsAvailable ? mc().BackColorOn : mc().BackColorOff);
        EXPECT_FALSE(mc().freeUnitsObject->IsActiveSelf());
    }
}

// The offer holds three levels after the last purchase (7 - 4) but not two (6 - 4). It also needs
// the money to be short: 600 still qualifies, 750 no longer does.
TEST_F(MainControllerTest, FreeIncomeOfferShowsItsBadge) {
    Settings::SetInt(keys::kUpIncomeLevel, 1);
    Settings::SetInt(keys::kLastBuyingLevelIncome, 4);
    Settings::SetInt(keys::kLevel, 7);
    Settings::SetInt(keys::kMoney, 600);
    Launch();
    EXPECT_TRUE(mc().IsFreeAvailableForIncome());
    EXPECT_TRUE(mc().freeIncomeObject->IsActiveSelf());
    EXPECT_EQ(mc().imgIncomeUpgrade->color, mc().clrAvailableUpgrade);
    // The check reads the store on each call, so these changes count without a new launch. The
    // badge is not looked at again.
    Settings::SetInt(keys::kLevel, 6);
    EXPECT_FALSE(mc().IsFreeAvailableForIncome());
    Settings::SetInt(keys::kLevel, 7);
    Settings::SetInt(keys::kMoney, 750);
    EXPECT_FALSE(mc().IsFreeAvailableForIncome());
}

} // namespace
