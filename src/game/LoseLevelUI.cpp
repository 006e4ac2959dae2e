/*
 * Fills the lose screen from the stored earnings and money, reveals the way on after a short wait,
 * and offers to skip the level for an advertisement. The reward ends in Skip, which changes the
 * stored level and then loads the game scene.
 */
#include "game/LoseLevelUI.h"

#include "game/FadeController.h"
#include "game/LoadSceneScript.h"
#include "game/Money.h"
#include "game/ResultScreen.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"

using namespace engine;

LoseLevelUI::LoseLevelUI() {
    RegisterRoutine("WaitToShowContinueButton", [this] { return WaitToShowContinueButton(); });
    RegisterRoutine("CheckForRewardedAvailable", [this] { return CheckForRewardedAvailable(); });
}

void LoseLevelUI::OnEnable() {
    if (ResultScreen::RewardedAvailable())
        StartRoutine("CheckForRewardedAvailable");
    else
        ResultScreen::SetButtonAlpha(skipLevelButton, 0);
}

// Checks once a second by starting itself again, until an advertisement is ready.
Routine LoseLevelUI::CheckForRewardedAvailable() {
    co_await WaitSeconds(1);
    if (ResultScreen::RewardedAvailable())
        ResultScreen::SetButtonAlpha(skipLevelButton, 1);
    else
        StartRoutine("CheckForRewardedAvailable");
}

void LoseLevelUI::Start() {
    if (baseMoneyPanel) baseMoneyPanel->SetActive(false);
    StartRoutine("WaitToShowContinueButton");
    ResultScreen::ApplyStoredColour();
    ResultScreen::FadeOut(fadeController);
    // Both labels show the same earnings; the multiplier is only displayed, not applied.
    const std::string earnings = Money::Format(Settings::GetFloat("income", 0));
    if (txtBaseMoney) txtBaseMoney->text = earnings;
    if (txtExtraMoney) txtExtraMoney->text = earnings;
    if (txtExtraMulti)
        txtExtraMulti->text = Money::Prefixed("x", std::to_string(Settings::GetInt("moneyMultiplier", 0)));
    if (moneyTextAll) moneyTextAll->text = std::to_string(Settings::GetInt("money", 0));
}

Routine LoseLevelUI::WaitToShowContinueButton() {
    co_await WaitSeconds(0.5);
    if (baseMoneyPanel) baseMoneyPanel->SetActive(true);
    if (continueButton) continueButton->object().SetActive(true);
}

void LoseLevelUI::OnSkipLevelButtonPressed() {
    Ref<LoseLevelUI> self(*this);
    ResultScreen::RequestRewarded("lose screen", [self] {
        if (self) self->Skip();
    });
}

void LoseLevelUI::Skip() {
    if (isSkipped) return;
    isSkipped = true;
    // A missing counter stands for the first level, so the skip stores 1; a stored 4 becomes 5.
    if (Settings::HasKey("level"))
        Settings::AddInt("level", 1);
    else
        Settings::SetInt("level", 1);
    // The load comes after the level is stored, so the next scene reads the new value.
    if (skipLevelButton)
        if (auto* load = skipLevelButton->GetComponent<LoadSceneScript>()) load->SetScene();
}
