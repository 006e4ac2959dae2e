#pragma once
// RandomAnimation: before the first frame, `myAnim` takes "win_1" when `isWin` is set, else "lose_1".
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {
class Animator;
}

class RandomAnimation : public engine::Component {
public:
    engine::Ref<engine::Animator> myAnim; // set in the scene; none: nothing plays (a figure with no animator)
    bool isWin = false;

    void Start() override;
};
