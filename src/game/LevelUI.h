#pragma once
// LevelUI: the win screen's payout. This is its base-reward half: before the first frame the level's
// earnings ("income", a float) are rounded to a whole amount (halves to the even neighbour) and shown;
// GetBaseMoney pays that amount into "money" and reports it to the service hub. The multiplier bar and
// the rewarded extra reward come with the rest of the win screen.
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace engine {
class Text;
}

class LevelUI : public engine::Component {
public:
    engine::Ref<engine::Text> txtBaseMoney;
    float baseMoneyIncome = 0;
    bool isPaid = false;

    void Start() override;
    // Adds the base amount to "money" once and reports it as "CompleteLevel" earnings.
    void GetBaseMoney();
    // Rounding of the stored earnings: to the nearest whole number, halves to the even neighbour.
    static float RoundEarnings(float income);
};
