/*
 * Carries a scene change across a fade: SetAnimOn stores the name and triggers the animation, and
 * SetNext later loads that stored name.
 */
#include "game/FadeController.h"

#include "level/ColorController.h"
#include "platform/engine/Scene.h"
#include "platform/render/data/Render.h"
#include "platform/ui/Graphics.h"

void FadeController::Start() {
    isTransition = false;
    if (isWinOrLose) return;
    auto* palette = engine::SceneObject::FindFirst<ColorController>();
    auto* image = GetComponent<engine::Image>();
    if (palette && palette->humanMat && image) image->color = palette->humanMat->color;
}

void FadeController::SetAnimOn(const std::string& _nextSceneName) {
    // A later request would replace nextSceneName while the fade is still running, so it is
    // dropped.
    if (isTransition) return;
    isTransition = true;
    nextSceneName = _nextSceneName;
    if (auto* anim = GetComponent<engine::Animator>()) anim->SetTrigger("On");
}

void FadeController::SetNext() {
    engine::SceneManager::LoadScene(nextSceneName);
}
