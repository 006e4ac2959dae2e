/*
 * Runs the win screen from the stored earnings to a single payout. Start fills the labels and
 * launches the pointer routine, which rewrites the extra-amount label as the pointer crosses
 * zones. Stopping the pointer freezes that label, and once an advertisement grants its reward the
 * text itself is parsed back into the sum to pay. The base and extra paths share isPaid, and the
 * owed-reward key in the settings outlives the screen until a payout removes it. StartRoutine
 * takes names, so each must match one registered in the constructor.
 */
#include "game/LevelUI.h"

#include <cmath>

#include "game/LoadSceneScript.h"
#include "game/Money.h"
#include "game/NumberFormat.h"
#include "game/ResultScreen.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Saturating.h"
#include "platform/engine/Wiring.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "services/SDKManager.h"

using namespace engine;

namespace {
// Each row is from, to, label index, factor. Neighbouring rows share a bound that belongs to
// neither, and the first row starts at -1 so that an angle of 0 still falls inside it.
constexpr LevelUI::Zone kZones[] = {
    {-1, 3, 3, 2},  {3, 7, 2, 3},   {7, 11, 1, 4},  {11, 17, 0, 5},
    {17, 21, 4, 4}, {21, 25, 5, 3}, {25, 28, 6, 2},
};
constexpr float kTurnLimit = 28.0f;
constexpr float kStep = 0.5f;
} // namespace

LevelUI::LevelUI() {
    RegisterRoutine("labelMover", [this] { return labelMover(); });
    RegisterRoutine("multiplierStopper", [this] { return multiplierStopper(); });
    RegisterRoutine("WaitToShowBaseMoney", [this] { return WaitToShowBaseMoney(); });
    RegisterRoutine("CheckForRewardedAvailable", [this] { return CheckForRewardedAvailable(); });
}

// 2.5 becomes 2 and 3.5 becomes 4; an infinite or NaN value counts as 0, so it can't reach the
// labels or the stored reward.
float LevelUI::RoundEarnings(float income) {
    if (!std::isfinite(income)) return 0;
    return std::nearbyint(income); // the default rounding mode: halves to even
}

const LevelUI::Zone* LevelUI::ZoneAt(float a) {
    for (const Zone& z : kZones)
        if (a > z.from && a < z.to) return &z;
    return nullptr;
}

// Start uses several of these references without a null check, so they have to be set before it
// runs.
void LevelUI::ListWiring(Wiring& w) const {
    w.Need("fadeController", fadeController);
    w.Need("getExtraRewardButton", getExtraRewardButton);
    w.Need("moneyTextAll", moneyTextAll);
    w.Need("txtExtraMoney", txtExtraMoney);
    w.Need("txtBaseMoney", txtBaseMoney);
    w.Need("txtExtraMulti", txtExtraMulti);
    w.Need("baseMoneyPanel", baseMoneyPanel);
    w.Need("labelParent", labelParent);
    w.NeedAll("txtsMultiplier", txtsMultiplier);
}

void LevelUI::OnEnable() {
    if (ResultScreen::RewardedAvailable())
        StartRoutine("CheckForRewardedAvailable");
    else
        ResultScreen::SetButtonAlpha(getExtraRewardButton, 0);
}

// Restarts itself by name after each failed check and ends at the first success.
Routine LevelUI::CheckForRewardedAvailable() {
    co_await WaitSeconds(1);
    if (ResultScreen::RewardedAvailable())
        ResultScreen::SetButtonAlpha(getExtraRewardButton, 1);
    else
        StartRoutine("CheckForRewardedAvailable");
}

void LevelUI::Start() {
    StartRoutine("labelMover");
    const float income = Settings::GetFloat(keys::kIncome, 0);
    baseMoneyIncome = RoundEarnings(income);
    isStop = false;
    direction = false;
    baseMoneyPanel->SetActive(false);
    StartRoutine("WaitToShowBaseMoney");
    ResultScreen::ApplyStoredColour();
    ResultScreen::FadeOut(fadeController);
    txtBaseMoney->text = Money::Format(baseMoneyIncome);
    txtExtraMoney->text = Money::Format(std::trunc(income * Settings::GetFloat(keys::kMoneyMultiplier, 0)));
    txtExtraMulti->text = Money::Prefixed("x", std::to_string(Settings::GetInt(keys::kMoneyMultiplier, 0)));
    moneyTextAll->text = std::to_string(Settings::GetInt(keys::kMoney, 0));
}

Routine LevelUI::WaitToShowBaseMoney() {
    co_await WaitSeconds(ResultScreen::RewardedAvailable() ? 3 : 1);
    baseMoneyPanel->SetActive(true);
}

Routine LevelUI::labelMover() {
    while (!isStop) {
        Transform& t = labelParent->transform;
        Vec3 e = t.localEulerAngles();
        e.z += direction ? -kStep : kStep;
        t.SetLocalEulerAngles(e);
        // One test turns the pointer at both ends, because angles wrap into [0, 360): going up,
        // 28.5 exceeds 28; going down, -0.5 reads as 359.5 and exceeds it too. The next step
        // brings the angle back to 28 or 0, so the direction doesn't flip twice.
        if (t.localEulerAngles().z > kTurnLimit) direction = !direction;
        // On a bound there is no zone, and the previous tint and amount stay. With a base of 120,
        // an angle of 12 lies in the 11 to 17 zone and gives 120 x 5 = 600.
        if (const Zone* z = ZoneAt(t.localEulerAngles().z)) {
            SetMultiplier(z->label);
            txtExtraMoney->text =
                Money::Prefixed("+", Money::Format(static_cast<double>(baseMoneyIncome) * z->factor));
        }
        co_await WaitSeconds(0.01);
    }
}

// An index outside the list leaves all labels in the off colour.
void LevelUI::SetMultiplier(int num) {
    for (auto& label : txtsMultiplier)
        label->color = clrOff;
    if (num >= 0 && num < static_cast<int>(txtsMultiplier.size())) txtsMultiplier[num]->color = clrOn;
}

void LevelUI::StopMultiplier() {
    StartRoutine("multiplierStopper");
}

Routine LevelUI::multiplierStopper() {
    // The pointer loop sees this at its next check and ends, leaving the label text as the amount
    // to be paid.
    isStop = true;
    co_await WaitSeconds(1);
    GetExtraRewardButtonPressed();
}

void LevelUI::GetExtraRewardButtonPressed() {
    Ref<LevelUI> self(*this);
    ResultScreen::RequestRewarded("win screen", [self] {
        if (self) self->OnReward();
    });
}

void LevelUI::OnReward() {
    if (isPaid) return;
    // Set before any money moves, so a second reward callback or a base press returns early.
    isPaid = true;
    // A label without an amount pays nothing here; the reward owed is then paid as the base reward by
    // the game scene.
    if (GetExtraMoney()) Settings::DeleteKey(keys::kRewardPending);
    if (auto* load = getExtraRewardButton->GetComponent<LoadSceneScript>()) {
        load->SetScene();
        load->ClickOnButtonSound();
    }
    const int level = Settings::GetInt(keys::kLevel, 0);
    Settings::SetInt(keys::kLastBuyingLevelIncome, level);
    Settings::SetInt(keys::kLastBuyingLevelUnits, level);
}

bool LevelUI::GetExtraMoney() {
    const std::string label = txtExtraMoney->text;
    const auto amount = Money::Parse(label);
    if (!amount) {
        LogError("win screen: the extra amount \"" + label + "\" is not a number; nothing is added");
        return false;
    }
    const int before = Settings::GetInt(keys::kMoney, 0);
    // The sum added is the new total minus the old one, not the amount asked for: if the limit
    // leaves room for 40 of 100, 40 is reported. The subtraction is done in long long so that it
    // can't overflow.
    const int added =
        static_cast<int>(static_cast<long long>(Settings::AddInt(keys::kMoney, *amount)) - before);
    if (added != *amount)
        LogWarning("win screen: the money is at its limit; " + std::to_string(added) + " of the extra " +
                   std::to_string(*amount) + " added");
    if (auto* hub = Quorvex::SDKManager::Instance.get()) hub->SetRewardValue(added);
    return true;
}

void LevelUI::GetBaseMoney() {
    if (isPaid) return;
    isPaid = true;
    PayBaseReward(SaturatingInt(baseMoneyIncome));
}

void LevelUI::PayBaseReward(int amount) {
    const int before = Settings::GetInt(keys::kMoney, 0);
    const long long added = static_cast<long long>(Settings::AddInt(keys::kMoney, amount)) - before;
    // A full payout reports the stored earnings cut to a whole number, which can differ from the
    // sum paid: 13.5 pays 14 and reports 13.
    const int reported =
        added == amount ? SaturatingInt(Settings::GetFloat(keys::kIncome, 0)) : static_cast<int>(added);
    if (auto* hub = Quorvex::SDKManager::Instance.get())
        hub->SendCurencyEarnedEvent("CompleteLevel", reported,
                                    "level_win_" + NumberFormat::Pad(Settings::GetInt(keys::kLevel, 0), 4),
                                    true);
    Settings::DeleteKey(keys::kRewardPending);
}

// Uses the same rounding as Start, so the amount owed equals the base amount the screen shows.
void LevelUI::StorePendingReward() {
    Settings::SetInt(keys::kRewardPending,
                     SaturatingInt(RoundEarnings(Settings::GetFloat(keys::kIncome, 0))));
}

void LevelUI::PayPendingReward() {
    const auto owed = Settings::Find(keys::kRewardPending);
    if (!owed) return;
    // An entry of the wrong type or below zero is deleted unpaid, so the error doesn't return with
    // the next call; zero is accepted.
    if (owed->type != Settings::Type::Int || owed->intValue < 0) {
        LogError(std::string("win screen: \"") + keys::kRewardPending +
                 "\" holds no amount; nothing is paid");
        Settings::DeleteKey(keys::kRewardPending);
        return;
    }
    Log("win screen: the reward of level " + std::to_string(Settings::GetInt(keys::kLevel, 0)) +
        " was not taken before the game ended; " + std::to_string(owed->intValue) + " paid now");
    PayBaseReward(owed->intValue);
}
