/*
 * Stateless helpers that reach the camera, overlay, button group and ad manager at the moment of
 * the call and tolerate their absence, so callers need no checks of their own.
 */
#include "game/ResultScreen.h"

#include <string>

#include "game/FadeController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "services/AdManager.h"

using namespace engine;

void ResultScreen::ApplyStoredColour() {
    // A channel missing from the store reads 0, so with no stored colour both background and fog
    // become opaque black.
    const Color c{Settings::GetFloat(keys::kRColor, 0), Settings::GetFloat(keys::kGColor, 0),
                  Settings::GetFloat(keys::kBColor, 0), 1};
    if (Camera* cam = Camera::Main()) cam->backgroundColor = c;
    RenderSettings::fogColor = c;
}

void ResultScreen::FadeOut(const Ref<FadeController>& fade) {
    if (!fade) return;
    if (auto* anim = fade->GetComponent<Animator>()) anim->SetTrigger("Off");
}

bool ResultScreen::RewardedAvailable() {
    auto* ads = Quorvex::AdManager::Instance.get();
    return ads && ads->IsRewardedAvailable();
}

void ResultScreen::SetButtonAlpha(const Ref<Button>& button, float alpha) {
    if (!button) return;
    if (auto* group = button->GetComponent<OpacityGroup>()) group->alpha = alpha;
}

bool ResultScreen::RequestRewarded(const char* who, std::function<void()> onReward) {
    auto* ads = Quorvex::AdManager::Instance.get();
    if (!ads) {
        LogWarning(std::string(who) + ": no ad manager; no rewarded advertisement is shown");
        return false;
    }
    // The callback is moved into the reward handler and runs after this function has returned, so
    // what it captures must still be valid then.
    ads->ShowRewarded()
        .OnRewardedAdReceivedReward([onReward = std::move(onReward)](const std::string&, const AdReward&) {
            if (onReward) onReward();
        })
        .OnRewardedAdDismissed([](const std::string&) {})
        .OnRewardedAdFailedToDisplay([](const std::string&, int) {})
        .OnRewardedNotAvailable([] {});
    // Means that the request was made, not that an advertisement was shown or a reward earned.
    return true;
}
