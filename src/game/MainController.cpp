/*
 * Runs the game scene around the settings store, which holds the progress, money, prices and
 * switches. OnCreate and Start fill the labels, toggles and upgrade panel from stored keys; the
 * handlers write a key and then refresh what shows it or reload the scene, so the write has to
 * come first. StartGame hands the run to two routines, one releasing the wheel and one settling
 * the ring later. Purchases pass through BuyUpgrade, which uses the same checked reads of level
 * and price as the panel, so what is shown and what is charged agree.
 */
#include "game/MainController.h"

#include <algorithm>
#include <map>
#include <string>

#include "game/AudioChecker.h"
#include "game/LevelUI.h"
#include "game/NumberFormat.h"
#include "game/PassiveIncomeController.h"
#include "game/ResultScreen.h"
#include "game/SettingsKeys.h"
#include "level/NewMapGenerator.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Saturating.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wiring.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "services/SDKManager.h"
#include "wheel/CircleRotator.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"
#include "wheel/ParticleController.h"

using engine::Settings;

namespace {
// False both when there is no hub and when the hub exists but has not finished initializing.
bool ServicesReady() {
    auto* hub = Quorvex::SDKManager::Instance.get();
    return hub && hub->sdkInitialized;
}
} // namespace

MainController::MainController() {
    RegisterRoutine("SetLevelStartProgression", [this] { return SetLevelStartProgression(); });
    RegisterRoutine("WaitForAnimation", [this] { return WaitForAnimation(); });
    RegisterRoutine("WaitForCircle", [this] { return WaitForCircle(); });
}

// The counter is zero-based: a stored 4 reads "关卡 5". The addition is done in 64 bits, so the
// largest int does not wrap to a negative number.
std::string MainController::LevelLabel(bool hasLevel, int level) {
    if (!hasLevel) return "关卡 1";
    return "关卡 " + std::to_string(static_cast<long long>(level) + 1);
}

void MainController::ListWiring(engine::Wiring& w) const {
    w.Need("debugBttns", debugBttns);
    w.Need("trailObject", trailObject);
    w.Need("crclMover", crclMover);
    w.Need("menuUI", menuUI);
    w.Need("levelNumberText", levelNumberText);
    w.Need("crclStack", crclStack);
    w.Need("rttr", rttr);
    w.Need("pplsColorBttn", pplsColorBttn);
    w.Need("audioToggle", audioToggle);
    w.Need("vibrationToggle", vibrationToggle);
    w.Need("auChecker", auChecker);
    w.Need("moneyTxt", moneyTxt);
    w.Need("txtUpgradeStartUnitsCost", txtUpgradeStartUnitsCost);
    w.Need("txtUpgradeIncomeCost", txtUpgradeIncomeCost);
    w.Need("txtUpgradeStartUnitsLevel", txtUpgradeStartUnitsLevel);
    w.Need("txtUpgradeIncomeLevel", txtUpgradeIncomeLevel);
    w.Need("imgUnitsUpgrade", imgUnitsUpgrade);
    w.Need("imgIncomeUpgrade", imgIncomeUpgrade);
    w.Need("imgUnitsBackgroundUpgrade", imgUnitsBackgroundUpgrade);
    w.Need("imgIncomeBackgroundUpgrade", imgIncomeBackgroundUpgrade);
    w.Need("backBackgroundUnitsUpgrade", backBackgroundUnitsUpgrade);
    w.Need("backBackgroundIncomeUpgrade", backBackgroundIncomeUpgrade);
    w.Need("backBackgroundUnitsUpgrade_2", backBackgroundUnitsUpgrade_2);
    w.Need("backBackgroundIncomeUpgrade_2", backBackgroundIncomeUpgrade_2);
    w.Need("freeIncomeObject", freeIncomeObject);
    w.Need("freeUnitsObject", freeUnitsObject);
    w.NeedAll("txtsUnits", txtsUnits);
    w.Need("imgArrowPeople", imgArrowPeople);
    w.NeedAll("txtsIncome", txtsIncome);
    w.Need("imgArrowIncome", imgArrowIncome);
    w.NeedAll("UpgradeImgIncome", UpgradeImgIncome);
    w.NeedAll("UpgradeImgUnits", UpgradeImgUnits);
}

void MainController::OnCreate() {
    engine::Time::SetTargetFps(60);
    trailObject->SetActive(false);
    isTrailActive = false;
    yLevel = 0;
    isGame = false;
    // Runs before Start stores a missing level as 0; the label is "关卡 1" either way.
    levelNumberText->text = LevelLabel(Settings::HasKey(keys::kLevel), Settings::GetInt(keys::kLevel, 0));
}

void MainController::Start() {
    // Paid before the panel and money label are filled, so both already include the reward.
    LevelUI::PayPendingReward();
    UpdateUpgradesValues();
    UpdateMoneyText();
    if (!Settings::HasKey(keys::kVibro)) Settings::SetInt(keys::kVibro, 1);
    if (!Settings::HasKey(keys::kAudio)) Settings::SetInt(keys::kAudio, 1);
    SetAudioCorrectly();
    SetVibrationCorrectly();
    if (!Settings::HasKey(keys::kLevel)) Settings::SetInt(keys::kLevel, 0);
    if (!Settings::HasKey(keys::kDebug)) Settings::SetString(keys::kDebug, "off");
    // The group is shown for exactly "on"; any other stored text hides it.
    debugBttns->SetActive(Settings::GetString(keys::kDebug, "off") == "on");
    if (auto* hub = Quorvex::SDKManager::Instance.get())
        hub->OnLevelStart(engine::SaturatingAdd(Settings::GetInt(keys::kLevel, 0), 1));
    StartRoutine("SetLevelStartProgression");
    CheckByColorPpl();
}

// The event goes out 2 s after the start, or 12 s if the services were not ready at the first
// check; if they are still not ready then, this scene sends none. The level is read when the event
// is sent, not when the routine starts.
engine::Routine MainController::SetLevelStartProgression() {
    co_await engine::WaitSeconds(2);
    if (!ServicesReady()) {
        co_await engine::WaitSeconds(10);
        if (!ServicesReady()) co_return;
    }
    engine::Analytics::NewProgressionEvent(engine::ProgressionStatus::Start,
                                           NumberFormat::LevelName(Settings::GetInt(keys::kLevel, 0)));
}

void MainController::StartGame() {
    const auto members = crclStack->myParticles; // a pose change never edits the list, but be safe
    for (auto& m : members) {
        // Empty references are skipped, and so are members without a ParticleController, so one
        // odd entry does not stop the others from changing pose.
        if (!m) continue;
        if (auto* p = m->GetComponent<ParticleController>()) p->SetRunPosition();
    }
    StartRoutine("WaitForCircle");
    menuUI->SetActive(false);
    StartRoutine("WaitForAnimation");
}

// The speed and isGame are set before the zero-length wait, the trail and the rotation after it.
// Rotation is switched off first, so the wheel does not turn until the routine resumes.
engine::Routine MainController::WaitForAnimation() {
    if (Settings::GetInt(keys::kAudio, 1) == 1) crclMover->auSource->PlayOneShot(crclMover->startSound);
    crclMover->linearSpeed = kRunStartSpeed;
    rttr->isRotate = false;
    isGame = true;
    co_await engine::WaitSeconds(0);
    trailObject->SetActive(true);
    rttr->isRotate = true;
    // Mirrors the active state of trailObject; the two are changed together here and in OnCreate.
    isTrailActive = true;
}

engine::Routine MainController::WaitForCircle() {
    co_await engine::WaitSeconds(3);
    // Both flags are changed before the layout call, so the update runs with the ring already out
    // of its first state.
    crclStack->isFirst = false;
    crclMover->isRecalculate = true;
    crclStack->UpdateParticlePositions();
}

// Call this after any change to the stored money: it reads the store afresh, and the upgrade
// buttons depend on the sum as well as the two labels.
void MainController::UpdateMoneyText() {
    moneyTxt->text = std::to_string(Settings::GetInt(keys::kMoney, 0));
    crclMover->UpdateTextMoney(); // the run's label, read once when the wheel was made
    UpdateUpgradesValues();
}

// ---- settings panel ----

void MainController::ClickOnOpenSettings() {
    engine::Time::SetScale(0);
}
void MainController::ClickOnCloseSettings() {
    engine::Time::SetScale(1);
}

void MainController::ClickOnAudio() {
    // Stored before SetAudio is called, so the key already holds the new choice. The sound checks
    // in WaitForAnimation and LoadSceneScript read this key at each play and need no notice.
    Settings::SetInt(keys::kAudio, audioToggle->isOn() ? 1 : 0);
    auChecker->SetAudio();
}

void MainController::ClickOnVibrations() {
    Settings::SetInt(keys::kVibro, vibrationToggle->isOn() ? 1 : 0);
}

void MainController::SetAudioCorrectly() {
    // Only a stored 1 counts as on; a missing key also counts as on, any other number as off.
    audioToggle->SetIsOn(Settings::GetInt(keys::kAudio, 1) == 1);
}

void MainController::SetVibrationCorrectly() {
    vibrationToggle->SetIsOn(Settings::GetInt(keys::kVibro, 1) == 1);
}

void MainController::CheckByColorPpl() {
    // Zero or a missing key gives the "on" colour, any other value the "off" colour;
    // ClickOnChangeColorPppls follows the same rule.
    pplsColorBttn->color = Settings::GetInt(keys::kPplsColor, 0) != 0 ? OffPplsColor : OnPplsColor;
}

void MainController::ClickOnChangeColorPppls() {
    if (Settings::GetInt(keys::kPplsColor, 0) != 0) {
        Settings::SetInt(keys::kPplsColor, 0);
        pplsColorBttn->color = OnPplsColor;
    } else {
        Settings::SetInt(keys::kPplsColor, 1);
        pplsColorBttn->color = OffPplsColor;
    }
    // The flipped key survives the reload, and Start tints the new scene's button from it.
    ResetLevel();
}

// ---- debug buttons ----

void MainController::clickOnDebug() {
    // Any value other than "on" counts as off, so the first press then stores "on".
    if (Settings::GetString(keys::kDebug, "off") == "on") {
        Settings::SetString(keys::kDebug, "off");
        debugBttns->SetActive(false);
    } else {
        Settings::SetString(keys::kDebug, "on");
        debugBttns->SetActive(true);
    }
}

void MainController::clickNext() {
    Settings::AddInt(keys::kLevel, 1);
    engine::SceneManager::LoadScene(0);
}

// A counter of 3 becomes 2, while 0 gives -1 and is raised back to 0.
void MainController::clickPrevios() {
    // The level builder cannot index a negative counter: the first level stays the first.
    Settings::SetInt(keys::kLevel, std::max(0, Settings::GetInt(keys::kLevel, 0) - 1));
    engine::SceneManager::LoadScene(0);
}

void MainController::deleteLevels() {
    // The reloaded scene finds no key, shows the first level and stores 0 again in Start. Money
    // and upgrades are kept.
    Settings::DeleteKey(keys::kLevel);
    engine::SceneManager::LoadScene(0);
}

void MainController::ResetLevel() {
    engine::SceneManager::LoadScene(0);
}

void MainController::AddCoins() {
    Settings::AddInt(keys::kMoney, 1000);
    UpdateMoneyText();
}

void MainController::OpenUrl(const std::string& urlAdress) {
    engine::Application::OpenURL(urlAdress);
}

void MainController::SetBasicValuesForSettings() {}

// ---- upgrades ----

namespace {
// One logged error per key and stored value: the panel reads its keys at every refresh.
int RejectStored(const char* key, int value, int fallback, const char* why) {
    // Static, so the record outlives scene reloads and a bad value is not logged again on every
    // attempt.
    static std::map<std::string, int> reported;
    // emplace leaves an existing entry alone, so the entry still holds the last reported value for
    // comparison. Only that last value is remembered: 7, then 9, then 7 again logs three times.
    if (auto [it, fresh] = reported.emplace(key, value); fresh || it->second != value) {
        it->second = value;
        engine::LogError(std::string("upgrades: \"") + key + "\" holds " + std::to_string(value) + ", " +
                         why + "; it counts as missing (" + std::to_string(fallback) + ")");
    }
    return fallback;
}
} // namespace

// The result lies in 0 to 5, which callers rely on: adding 1 cannot overflow, and their test for
// above 4 means exactly the top level. The bad value itself stays in the store until a purchase
// overwrites it.
int MainController::StoredUpgradeLevel(const char* key) {
    const int level = Settings::GetInt(key, 0);
    if (level < 0 || level > kTopUpgradeLevel) return RejectStored(key, level, 0, "no upgrade level");
    return level;
}

// The result is at least 1, so a paid purchase cannot add money. A missing key gives 250 directly
// and logs nothing.
int MainController::StoredUpgradeCost(const char* key) {
    const int cost = Settings::GetInt(key, kFirstUpgradeCost);
    if (cost < 1) return RejectStored(key, cost, kFirstUpgradeCost, "no price");
    return cost;
}

// With the upgrade at level 1, last bought at counter 2, the offer opens at counter 5 (5 - 2 = 3)
// if the player holds 749 or less. A missing last-buying key counts as 0. Taking the offer moves
// the upgrade to level 2, which ends it.
bool MainController::IsFreeAvailable(const char* levelKey, const char* lastBuyingKey) {
    // In 64 bits: the counters may lie anywhere in the int range.
    const long long levelsAfter =
        static_cast<long long>(Settings::GetInt(keys::kLevel, 0)) - Settings::GetInt(lastBuyingKey, 0);
    return StoredUpgradeLevel(levelKey) == kFreeOfferLevel && levelsAfter >= kFreeOfferLevelsAfter &&
           Settings::GetInt(keys::kMoney, 0) < kFreeOfferMoneyBelow;
}

bool MainController::IsFreeAvailableForUnits() {
    return IsFreeAvailable(keys::kUpUnitsLevel, keys::kLastBuyingLevelUnits);
}

bool MainController::IsFreeAvailableForIncome() {
    return IsFreeAvailable(keys::kUpIncomeLevel, keys::kLastBuyingLevelIncome);
}

// Redraws the whole panel from the store and keeps nothing between calls. Both free badges are
// hidden first and shown again at the end only where the offer still holds, so an offer that has
// lapsed leaves no badge behind.
void MainController::UpdateUpgradesValues() {
    freeUnitsObject->SetActive(false);
    freeIncomeObject->SetActive(false);

    const int money = Settings::GetInt(keys::kMoney, 0);
    const int incomeLevel = StoredUpgradeLevel(keys::kUpIncomeLevel);
    const int unitsLevel = StoredUpgradeLevel(keys::kUpUnitsLevel);
    const int incomeCost = StoredUpgradeCost(keys::kUpIncomeCost);
    const int unitsCost = StoredUpgradeCost(keys::kUpUnitsCost);

    // At level 5 nothing is left to buy, so "max" replaces the price still in the store. The level
    // labels are one-based: stored 0 reads "等级 1" and stored 5 reads "等级 6".
    txtUpgradeIncomeCost->text = incomeLevel == 5 ? "max" : std::to_string(incomeCost);
    txtUpgradeStartUnitsCost->text = unitsLevel == 5 ? "max" : std::to_string(unitsCost);
    txtUpgradeIncomeLevel->text = "等级 " + std::to_string(incomeLevel + 1);
    txtUpgradeStartUnitsLevel->text = "等级 " + std::to_string(unitsLevel + 1);

    // Gathers one button's parts so that a single loop paints both. Its members are references to
    // the controller's own fields, so a Button must not outlive this call.
    struct Button {
        bool available;
        bool free;
        const engine::Ref<engine::Image>& face;
        const engine::Ref<engine::Image>& background;
        const engine::Color& availableBackground;
        const engine::Ref<engine::Image>& back1;
        const engine::Ref<engine::Image>& back2;
        const std::vector<engine::Ref<engine::Text>>& texts;
        const engine::Ref<engine::Image>& arrow;
        const std::vector<engine::Ref<engine::Image>>& icons;
        const engine::Ref<engine::SceneObject>& badge;
    };
    const bool freeIncome = IsFreeAvailableForIncome();
    const bool freeUnits = IsFreeAvailableForUnits();
    // Availability is the negation of the refusal test in BuyUpgrade; change both together, or a
    // button will look usable and do nothing. With 600 money and a price of 750 the button is
    // grey, unless the free offer holds, which lifts the money condition but not the level limit.
    const Button buttons[] = {
        {!((money < incomeCost && !freeIncome) || incomeLevel > 4), freeIncome, imgIncomeUpgrade,
         imgIncomeBackgroundUpgrade, clrAvailableIncomeBackgroundUpgrade, backBackgroundIncomeUpgrade,
         backBackgroundIncomeUpgrade_2, txtsIncome, imgArrowIncome, UpgradeImgIncome, freeIncomeObject},
        {!((money < unitsCost && !freeUnits) || unitsLevel > 4), freeUnits, imgUnitsUpgrade,
         imgUnitsBackgroundUpgrade, clrAvailableUnitsBackgroundUpgrade, backBackgroundUnitsUpgrade,
         backBackgroundUnitsUpgrade_2, txtsUnits, imgArrowPeople, UpgradeImgUnits, freeUnitsObject},
    };
    for (const Button& b : buttons) {
        b.face->color = b.available ? clrAvailableUpgrade : clrUnavailableUpgrade;
        b.background->color = b.available ? b.availableBackground : clrUnavailableBackgroundUpgrade;
        // One colour serves both back images, the texts and the arrow; the icons have their own
        // pair, white and gray.
        const engine::Color& back = b.available ? BackColorOn : BackColorOff;
        b.back1->color = back;
        b.back2->color = back;
        for (auto& t : b.texts)
            t->color = back;
        b.arrow->color = back;
        for (auto& i : b.icons)
            i->color = b.available ? whiteColor : grayColor;
        if (b.available && b.free) b.badge->SetActive(true);
    }
}

// One purchase of an upgrade: `levelKey` / `costKey` / `lastKey` are its keys, `prefix` its analytics
// item prefix. Returns true when a level was granted.
bool MainController::BuyUpgrade(const char* levelKey, const char* costKey, const char* lastKey,
                                const char* prefix, bool freeOffer) {
    // Money, level and price are read again from the store rather than taken from the panel, so
    // the decision rests on the current values.
    const int money = Settings::GetInt(keys::kMoney, 0);
    const int level = StoredUpgradeLevel(levelKey);
    const int cost = StoredUpgradeCost(costKey);
    // Refuses before anything is written, so a false result means the store is untouched and the
    // caller should skip its follow-up work.
    if ((money < cost && !freeOffer) || level > 4) return false;
    // The free offer goes first even if the money would cover the price, so nothing is deducted
    // while it holds.
    if (freeOffer) {
        ShowRewardedAds();
    } else {
        // The purchase event names the level being bought, not the one held: going from level 1 to
        // 2 sends "people_002" or "income_002" with the price just paid.
        Settings::AddInt(keys::kMoney, -static_cast<long long>(cost));
        if (auto* hub = Quorvex::SDKManager::Instance.get())
            hub->SendPurchaseEvent("Upgrade", cost, prefix + NumberFormat::Pad(level + 1, 3), true);
    }
    const int next = level + 1;
    Settings::SetInt(levelKey, next);
    // The stored price is that of the following level: buying level 1 for 250 stores 750. Reaching
    // level 5 yields 0, so the key keeps 4000.
    if (const int price = NextUpgradeCost(next); price > 0) Settings::SetInt(costKey, price);
    // Restarts the level count that IsFreeAvailable measures from, for free and paid purchases
    // alike.
    Settings::SetInt(lastKey, Settings::GetInt(keys::kLevel, 0));
    // Comes after all the keys are written, because the refresh reads money, level, price and the
    // last-buying counter from the store.
    UpdateMoneyText();
    UpdateUpgradesValues();
    return true;
}

// Together with the first price of 250, the five levels cost 250, 750, 1250, 2000 and 4000, or
// 8250 in all.
int MainController::NextUpgradeCost(int newLevel) {
    switch (newLevel) {
    case 1:
        return 750;
    case 2:
        return 1250;
    case 3:
        return 2000;
    case 4:
        return 4000;
    default:
        return 0; // level 5 keeps the stored price
    }
}

void MainController::ClickOnUpgradeUnits() {
    // The offer is evaluated as an argument, before BuyUpgrade changes the level and counter it
    // depends on.
    if (!BuyUpgrade(keys::kUpUnitsLevel, keys::kUpUnitsCost, keys::kLastBuyingLevelUnits, "people_",
                    IsFreeAvailableForUnits()))
        return;
    // The ring is rebuilt only after a successful purchase, when the new level is already stored.
    // Without a builder the purchase still stands, and the accrual time below is saved too.
    if (auto* builder = engine::SceneObject::FindFirst<NewMapGenerator>())
        builder->GenerateCharacters();
    else
        engine::LogWarning(
            "upgrade of the start units: no level builder in the scene; the ring is not rebuilt");
    SaveIncomeTime();
}

void MainController::ClickOnUpgradeIncome() {
    if (!BuyUpgrade(keys::kUpIncomeLevel, keys::kUpIncomeCost, keys::kLastBuyingLevelIncome, "income_",
                    IsFreeAvailableForIncome()))
        return;
    SaveIncomeTime();
}

// The live controller is preferred; the static call covers a scene where none exists, so a
// purchase records the time either way.
void MainController::SaveIncomeTime() {
    if (auto& income = PassiveIncomeController::incomeInstance)
        income->SaveIncomeTime();
    else
        PassiveIncomeController::StoreIncomeTime();
}

void MainController::ShowRewardedAds() {
    // No callback is passed because BuyUpgrade grants the level itself right after this call;
    // granting it in a callback as well would count it twice.
    ResultScreen::RequestRewarded("upgrade panel", nullptr);
}
