#pragma once
// MainController: the controller of the game scene. The scene is loaded afresh for every attempt at a
// level; all progress lives in the settings store.
//
// On creation it fixes the frame rate at 60, hides the trail and shows the level label ("关卡 " +
// the one-based level). Before the first frame, in this order: a win screen's reward left owed when
// the game ended on it is paid (LevelUI::PayPendingReward), the upgrade panel and the money label,
// missing "vibro"/"audio" stored as 1, the two toggles set from the store, missing "level" stored as
// 0 and "debug" as "off", the debug group shown only when "debug" is "on", the level start reported
// to the service hub, the delayed analytics start event (`SetLevelStartProgression`), the people-colour
// button tinted. The first press on the play area calls StartGame, which puts the members into their
// running pose, hides the menu and releases the wheel (`WaitForAnimation`); 3 s later the ring settles
// into its ring layout (`WaitForCircle`). All waits count scaled time: the settings panel (time scale
// 0) stops them.
//
// The upgrade half of the controller (the panel's fields and the purchase rules) is declared here as
// well; the operations bound to controls are public so the scene can wire them.
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace engine {
class Text;
class Image;
class Toggle;
} // namespace engine
class CirlceMover;
class CircleStack;
class CircleRotator;
class AudioChecker;

class MainController : public engine::Component {
public:
    MainController();

    engine::Ref<engine::SceneObject> debugBttns;
    engine::Ref<engine::SceneObject> trailObject;
    float yLevel = 0;
    bool isGame = false;
    engine::Ref<CirlceMover> crclMover;
    engine::Ref<engine::SceneObject> menuUI;
    engine::Ref<engine::Text> levelNumberText;
    engine::Ref<CircleStack> crclStack;
    engine::Ref<CircleRotator> rttr;
    bool isTrailActive = false;
    engine::Ref<engine::Image> pplsColorBttn;
    engine::Color OnPplsColor{1, 1, 1, 1};
    engine::Color OffPplsColor{0.5f, 0.5f, 0.5f, 1};
    engine::Ref<engine::Toggle> audioToggle;
    engine::Ref<engine::Toggle> vibrationToggle;
    engine::Ref<AudioChecker> auChecker;
    engine::Ref<engine::Text> moneyTxt;

    // Upgrade panel.
    engine::Ref<engine::Text> txtUpgradeStartUnitsCost, txtUpgradeIncomeCost;
    engine::Ref<engine::Text> txtUpgradeStartUnitsLevel, txtUpgradeIncomeLevel;
    engine::Ref<engine::Image> imgUnitsUpgrade, imgIncomeUpgrade;
    engine::Ref<engine::Image> imgUnitsBackgroundUpgrade, imgIncomeBackgroundUpgrade;
    engine::Ref<engine::Image> backBackgroundUnitsUpgrade, backBackgroundIncomeUpgrade;
    engine::Ref<engine::Image> backBackgroundUnitsUpgrade_2, backBackgroundIncomeUpgrade_2;
    engine::Color clrAvailableUpgrade, clrUnavailableUpgrade;
    engine::Color clrUnavailableBackgroundUpgrade;
    engine::Color clrAvailableUnitsBackgroundUpgrade, clrAvailableIncomeBackgroundUpgrade;
    engine::Color BackColorOn, BackColorOff;
    engine::Color whiteColor, grayColor;
    engine::Ref<engine::SceneObject> freeIncomeObject, freeUnitsObject;
    std::vector<engine::Ref<engine::Text>> txtsUnits;
    engine::Ref<engine::Image> imgArrowPeople;
    std::vector<engine::Ref<engine::Text>> txtsIncome;
    engine::Ref<engine::Image> imgArrowIncome;
    std::vector<engine::Ref<engine::Image>> UpgradeImgIncome, UpgradeImgUnits;

    // Every reference above is set by the game scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnCreate() override;
    void Start() override;

    // Begins the run (called once per scene by the touch input, on the first press).
    void StartGame();
    // The wheel's speed as the run starts; its first motion step sets CirlceMover::kForwardSpeed.
    static constexpr float kRunStartSpeed = 15.0f;
    // Shows the stored "money" in moneyTxt and on the run's money label (CirlceMover), then refreshes
    // the upgrade panel.
    void UpdateMoneyText();

    // Bound to controls of the game scene.
    void ClickOnOpenSettings();
    void ClickOnCloseSettings();
    void ClickOnAudio();
    void ClickOnVibrations();
    void SetAudioCorrectly();
    void SetVibrationCorrectly();
    void CheckByColorPpl();
    void ClickOnChangeColorPppls();
    void clickOnDebug();
    void clickNext();
    void clickPrevios();
    void deleteLevels();
    void ResetLevel();
    void AddCoins();
    void OpenUrl(const std::string& urlAdress);
    void SetBasicValuesForSettings();

    // Upgrades.
    void UpdateUpgradesValues();
    bool IsFreeAvailableForUnits();
    bool IsFreeAvailableForIncome();
    // Bound to the two upgrade buttons: buy the next level (money taken, "Upgrade" sink event
    // "people_00N" / "income_00N"), or take the free level offered for a rewarded advertisement (granted
    // whatever the advertisement's outcome; no money, no event). Nothing happens without enough money
    // and no free offer, or at level 5. A start-units level rebuilds the ring. Both store the moment of
    // offline accrual.
    void ClickOnUpgradeUnits();
    void ClickOnUpgradeIncome();
    // Asks for a rewarded advertisement whose outcomes all do nothing (the free upgrade level).
    void ShowRewardedAds();
    // The offline income's accrual starts now (on the live PassiveIncomeController, else on the store).
    void SaveIncomeTime();
    // The price stored for the next level after a purchase that reached `newLevel`; 0: keep the key.
    static int NextUpgradeCost(int newLevel);
    static constexpr int kFirstUpgradeCost = 250;
    static constexpr int kTopUpgradeLevel = 5;
    // The free offer: an upgrade at this level, this many levels after its last upgrade event, while
    // the player holds less than this money.
    static constexpr int kFreeOfferLevel = 1;
    static constexpr int kFreeOfferLevelsAfter = 3;
    static constexpr int kFreeOfferMoneyBelow = 750;
    // An upgrade's stored level ("up_units_level", "up_income_level"); a value below 0 or above the top
    // level counts as missing (0), with one logged error per key and value.
    static int StoredUpgradeLevel(const char* key);
    // An upgrade's stored price ("up_units_cost", "up_income_cost"); a price below 1 counts as missing
    // (250), with one logged error per key and value.
    static int StoredUpgradeCost(const char* key);

    // The level label for a level counter (zero-based) and whether the key exists.
    static std::string LevelLabel(bool hasLevel, int level);

private:
    // Whether the free offer holds for the upgrade whose level and last-upgrade keys are given.
    static bool IsFreeAvailable(const char* levelKey, const char* lastBuyingKey);
    bool BuyUpgrade(const char* levelKey, const char* costKey, const char* lastKey, const char* prefix,
                    bool freeOffer);
    engine::Routine SetLevelStartProgression();
    engine::Routine WaitForAnimation();
    engine::Routine WaitForCircle();
};
