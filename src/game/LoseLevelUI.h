#pragma once
// LoseLevelUI: the lose screen (scene "Lose"). It shows the earnings of the lost run (already paid into
// "money" by the loss rule) and offers two ways on: the continue button, shown with the earnings panel
// half a second after the start, plays the same level again (the scene binds it to loading "Main");
// the skip button asks AdManager for a rewarded advertisement whose reward advances "level" by one and
// loads "Main", so the next level is played.
//
// When enabled: if a rewarded advertisement is ready, the skip button keeps its opacity and is made
// fully visible at the first one-second re-check that finds one ready; otherwise it is made
// transparent for the whole visit. Nothing here changes "money". One skip per visit: a second reward
// (a second press, a late outcome) does not advance the level again. Advertisement callbacks hold the
// screen weakly, so an outcome that arrives after the screen is gone does nothing.
//
// Continue and skip pressed in one frame: the first press that is acted on (continue, or a skip whose
// advertisement is ready to show) wins, and the other is ignored before anything starts; once continue
// is taken, no skip starts.
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace engine {
class Text;
class Button;
} // namespace engine
class FadeController;

class LoseLevelUI : public engine::Component {
public:
    LoseLevelUI();

    engine::Ref<FadeController> fadeController;
    // Its object also carries an OpacityGroup and a LoadSceneScript.
    engine::Ref<engine::Button> skipLevelButton;
    // Its object starts hidden in the scene.
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::Text> moneyTextAll;
    engine::Ref<engine::Text> txtExtraMoney;
    engine::Ref<engine::Text> txtBaseMoney;
    engine::Ref<engine::Text> txtExtraMulti;
    engine::Ref<engine::SceneObject> baseMoneyPanel;
    // Set by the skip's reward.
    bool isSkipped = false;
    // Set by the accepted continue press.
    bool isLeaving = false;

    // Every reference above is set by the lose scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnEnable() override;
    void Start() override;

    // Bound to the skip button.
    void OnSkipLevelButtonPressed();
    // Bound to the continue button: its LoadSceneScript plays the click and loads "Main".
    void OnContinueButtonPressed();

private:
    // The frame of the press acted on; the other button's press in that frame is ignored.
    long long acceptedFrame_ = -1;
    engine::Routine WaitToShowContinueButton();
    engine::Routine CheckForRewardedAvailable();
    void Skip();
};
