#pragma once
// IdleAnimation: gives the animator on its own object the character's first trigger, before the
// first frame: "dance" when `isFinish` is set, else "SadIdle" when `isLose` is set, else "on" (run)
// when `isMoving` or `isOne` is set and "idle" otherwise. An object without an animator is left alone.
#include "platform/engine/Component.h"

class IdleAnimation : public engine::Component {
public:
    bool isMoving = false;
    bool isOne = false;
    bool isFinish = false;
    bool isLose = false;

    void Start() override;

private:
    void SetStartAnimations();
};
