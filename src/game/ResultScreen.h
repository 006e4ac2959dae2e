#pragma once
// What the two result screens (LevelUI, LoseLevelUI) and the upgrade panel share: the stored people
// colour as background and fog, the fade-out of the scene's overlay, and the rewarded-advertisement
// request of the ad manager's contract (show, then register the four outcome handlers in the same
// frame; only the reward handler acts).
#include <functional>

#include "platform/engine/Ref.h"

namespace engine {
class Button;
}
class FadeController;

class ResultScreen {
public:
    // The main camera's background and the fog colour become ("rColor", "gColor", "bColor", 1).
    static void ApplyStoredColour();
    // Sends "Off" to the animator on the overlay's object.
    static void FadeOut(const engine::Ref<FadeController>& fade);
    // True when the ad manager exists and a rewarded advertisement is ready.
    static bool RewardedAvailable();
    // The opacity of the button's OpacityGroup, if it has one.
    static void SetButtonAlpha(const engine::Ref<engine::Button>& button, float alpha);
    // Asks for a rewarded advertisement; `onReward` runs when the player has earned it. Returns false
    // (with a logged warning naming `who`) when there is no ad manager.
    static bool RequestRewarded(const char* who, std::function<void()> onReward);
};
