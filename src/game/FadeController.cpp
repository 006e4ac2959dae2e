#include "game/FadeController.h"

#include "platform/engine/Scene.h"
#include "platform/render/data/Render.h"
#include "platform/ui/Graphics.h"

// The people material of the level comes from the palette (ColorController); until the palette is in
// the game the overlay keeps the colour it was given in the scene.
#if __has_include("level/ColorController.h")
#include "level/ColorController.h"
#define PW_HAS_COLOR_CONTROLLER 1
#endif

void FadeController::Start() {
    isTransition = false;
    if (isWinOrLose) return;
#ifdef PW_HAS_COLOR_CONTROLLER
    auto* palette = engine::SceneObject::FindFirst<ColorController>();
    auto* image = GetComponent<engine::Image>();
    if (palette && palette->humanMat && image) image->color = palette->humanMat->color;
#endif
}

void FadeController::SetAnimOn(const std::string& _nextSceneName) {
    if (isTransition) return;
    isTransition = true;
    nextSceneName = _nextSceneName;
    if (auto* anim = GetComponent<engine::Animator>()) anim->SetTrigger("On");
}

void FadeController::SetNext() {
    engine::SceneManager::LoadScene(nextSceneName);
}
