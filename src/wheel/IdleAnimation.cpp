/*
 * Sends one trigger at Start, testing the flags in a fixed order, so a flag changed later has no
 * effect on the animator by itself.
 */
#include "wheel/IdleAnimation.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"

void IdleAnimation::Start() {
    auto* anim = GetComponent<engine::Animator>();
    if (isFinish) {
        if (anim) anim->SetTrigger("dance");
    } else if (isLose) {
        if (anim) anim->SetTrigger("SadIdle");
    } else {
        SetStartAnimations();
    }
}

void IdleAnimation::SetStartAnimations() {
    auto* anim = GetComponent<engine::Animator>();
    if (!anim) return;
    anim->SetTrigger(isMoving || isOne ? "on" : "idle");
}
