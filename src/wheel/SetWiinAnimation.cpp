/*
 * Repeats its trigger at each enabling, since OnEnable is not limited to the first.
 */
#include "wheel/SetWiinAnimation.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"

void SetWiinAnimation::OnEnable() {
    if (auto* anim = GetComponent<engine::Animator>()) anim->SetTrigger("win_1");
}
