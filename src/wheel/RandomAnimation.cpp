/*
 * Triggers the result animation once at Start, if myAnim is set.
 */
#include "wheel/RandomAnimation.h"

#include "platform/render/data/Render.h"

void RandomAnimation::Start() {
    if (myAnim) myAnim->SetTrigger(isWin ? "win_1" : "lose_1");
}
