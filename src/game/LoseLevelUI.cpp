/*
 * Drives the lose screen from the settings store, two timed routines and two button handlers.
 * Start fills the labels once, while the routines reveal the continue button and watch for an
 * advertisement. Both handlers share isLeaving and acceptedFrame_ to settle which press counts,
 * and the reward callback ends in Skip.
 */
#include "game/LoseLevelUI.h"

#include "game/FadeController.h"
#include "game/LoadSceneScript.h"
#include "game/Money.h"
#include "game/ResultScreen.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wiring.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"

using namespace engine;

LoseLevelUI::LoseLevelUI() {
    // StartRoutine is given these same names, so a rename has to be made in both places.
    RegisterRoutine("WaitToShowContinueButton", [this] { return WaitToShowContinueButton(); });
    RegisterRoutine("CheckForRewardedAvailable", [this] { return CheckForRewardedAvailable(); });
}

void LoseLevelUI::ListWiring(Wiring& w) const {
    w.Need("fadeController", fadeController);
    w.Need("skipLevelButton", skipLevelButton);
    w.Need("continueButton", continueButton);
    w.Need("moneyTextAll", moneyTextAll);
    w.Need("txtExtraMoney", txtExtraMoney);
    w.Need("txtBaseMoney", txtBaseMoney);
    w.Need("txtExtraMulti", txtExtraMulti);
    w.Need("baseMoneyPanel", baseMoneyPanel);
}

void LoseLevelUI::OnEnable() {
    if (ResultScreen::RewardedAvailable())
        StartRoutine("CheckForRewardedAvailable");
    else
        ResultScreen::SetButtonAlpha(skipLevelButton, 0);
}

Routine LoseLevelUI::CheckForRewardedAvailable() {
    co_await WaitSeconds(1);
    // Each failed check starts a fresh run of this routine, so the polling repeats every second
    // until one check succeeds.
    if (ResultScreen::RewardedAvailable())
        ResultScreen::SetButtonAlpha(skipLevelButton, 1);
    else
        StartRoutine("CheckForRewardedAvailable");
}

void LoseLevelUI::Start() {
    baseMoneyPanel->SetActive(false);
    StartRoutine("WaitToShowContinueButton");
    ResultScreen::ApplyStoredColour();
    ResultScreen::FadeOut(fadeController);
    const std::string earnings = Money::Format(Settings::GetFloat(keys::kIncome, 0));
    txtBaseMoney->text = earnings;
    txtExtraMoney->text = earnings;
    // The multiplier is only displayed here; both earnings labels show the unmultiplied sum.
    txtExtraMulti->text = Money::Prefixed("x", std::to_string(Settings::GetInt(keys::kMoneyMultiplier, 0)));
    moneyTextAll->text = std::to_string(Settings::GetInt(keys::kMoney, 0));
}

Routine LoseLevelUI::WaitToShowContinueButton() {
    co_await WaitSeconds(0.5);
    baseMoneyPanel->SetActive(true);
    continueButton->object().SetActive(true);
}

void LoseLevelUI::OnSkipLevelButtonPressed() {
    if (isLeaving || acceptedFrame_ == Time::frame()) return;
    // Only an advertisement that will show starts anything; a press without one leaves continue free.
    const bool shows = ResultScreen::RewardedAvailable();
    Ref<LoseLevelUI> self(*this);
    ResultScreen::RequestRewarded("lose screen", [self] {
        if (self) self->Skip();
    });
    // Uses the answer read before the request, so the press is judged by what was ready when it
    // came.
    if (shows) acceptedFrame_ = Time::frame();
}

void LoseLevelUI::OnContinueButtonPressed() {
    // isLeaving blocks both buttons for good, acceptedFrame_ only within its frame, so continue
    // works again after an advertisement that brought no reward.
    if (isLeaving || acceptedFrame_ == Time::frame()) return;
    isLeaving = true;
    acceptedFrame_ = Time::frame();
    if (auto* load = continueButton->GetComponent<LoadSceneScript>()) {
        load->ClickOnButtonSound();
        load->SetScene();
    }
}

void LoseLevelUI::Skip() {
    if (isSkipped) return;
    isSkipped = true;
    // A missing key stands for level 0, so skipping it stores 1. The counter is written before the
    // load because MainController reads it when "Main" is created.
    if (Settings::HasKey(keys::kLevel))
        Settings::AddInt(keys::kLevel, 1);
    else
        Settings::SetInt(keys::kLevel, 1);
    if (auto* load = skipLevelButton->GetComponent<LoadSceneScript>()) load->SetScene();
}
