#pragma once
// LevelUI: the win screen's payout (scene "Win"). Two ways out:
//  - the base reward: the level's earnings ("income", a float) rounded to a whole amount (halves to the
//    even neighbour), paid by GetBaseMoney and reported as "CompleteLevel" earnings;
//  - the extra reward: a pointer (labelParent) swings about its local z axis by 0.5 degrees a step
//    between -0.5 and 28.5 degrees over seven zones (x2 x3 x4 x5 x4 x3 x2); StopMultiplier stops it
//    and, a second later, asks AdManager for a rewarded advertisement; its reward pays the amount shown
//    for the stopped zone, loads "Main" and holds back the free upgrade offers (the "LastBuyingLevel*"
//    keys take the level counter).
//
// When enabled: if a rewarded advertisement is ready, the extra-reward button keeps its opacity and is
// made fully visible at the first one-second re-check that finds one ready; otherwise it is made
// transparent for the whole visit. Before the first frame: the pointer starts, the base amount and the
// labels are written, the base choice is hidden and shown 3 s later (ad ready) or 1 s later, the scene's
// background and fog take the stored people colour, and the fade overlay fades out.
//
// One payout per visit: once the base or the extra reward has been paid, further presses and late
// advertisement rewards pay nothing. Advertisement callbacks hold the screen weakly, so an outcome that
// arrives after the screen is gone does nothing.
//
// The reward is never lost: the base amount is stored in "reward_pending" in the same frame as the
// level advance (WinController), and the frame that pays the base or the extra reward removes it. A
// game that ends on this screen before a payout (quit, killed, crashed) leaves the key, and the next
// game scene pays it as the base reward (PayPendingReward), once.
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace engine {
class Text;
class Button;
} // namespace engine
class FadeController;

class LevelUI : public engine::Component {
public:
    LevelUI();

    engine::Ref<FadeController> fadeController;
    // Its object also carries an OpacityGroup and a LoadSceneScript.
    engine::Ref<engine::Button> getExtraRewardButton;
    engine::Ref<engine::Text> moneyTextAll;
    // "+" and the extra amount of the current zone; the payout reads it back.
    engine::Ref<engine::Text> txtExtraMoney;
    engine::Ref<engine::Text> txtBaseMoney;
    engine::Ref<engine::Text> txtExtraMulti;
    engine::Ref<engine::SceneObject> baseMoneyPanel;
    engine::Ref<engine::SceneObject> labelParent;
    // Index 0 is the centre (x5) zone, 1 to 3 the zones below it, 4 to 6 those above it.
    std::vector<engine::Ref<engine::Text>> txtsMultiplier;
    engine::Color clrOn{1, 1, 1, 1};
    engine::Color clrOff{1, 1, 1, 1};
    bool isStop = false;
    bool direction = false;
    float baseMoneyIncome = 0;
    // Set by the first payout of this visit.
    bool isPaid = false;

    // Every reference above is set by the win scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnEnable() override;
    void Start() override;

    // Bound to the extra-reward button.
    void StopMultiplier();
    // Adds the base amount to "money" (once per visit) and reports it as "CompleteLevel" earnings.
    void GetBaseMoney();

    // Stores the base amount of the stored earnings as the reward owed for the level just won.
    static void StorePendingReward();
    // Pays a reward left owed by an earlier visit of the win screen as the base reward, and clears it.
    static void PayPendingReward();
    // Adds `amount` to "money", reports it as "CompleteLevel" earnings of the current level counter (the
    // stored earnings without their fraction, or the amount actually added when the money's ceiling cut
    // the payout) and clears the reward owed, all in one frame.
    static void PayBaseReward(int amount);
    // Tints every zone label clrOff and label `num` clrOn.
    void SetMultiplier(int num);

    // A zone of the bar: angles strictly between `from` and `to` (degrees, the pointer's local z angle
    // in [0, 360)); zone 1 starts at 0 inclusive.
    struct Zone {
        float from, to;
        int label;
        int factor;
    };
    // The zone holding angle `a`, or nullptr on a bound, at 28 degrees and above.
    static const Zone* ZoneAt(float a);
    // Rounding of the stored earnings: to the nearest whole number, halves to the even neighbour.
    static float RoundEarnings(float income);

private:
    engine::Routine labelMover();
    engine::Routine multiplierStopper();
    engine::Routine WaitToShowBaseMoney();
    engine::Routine CheckForRewardedAvailable();
    void GetExtraRewardButtonPressed();
    void OnReward();
    // Adds the amount of the extra-reward label to "money"; false when the label holds no amount.
    bool GetExtraMoney();
};
