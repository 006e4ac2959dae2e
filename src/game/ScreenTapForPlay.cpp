/*
 * Passes the click on; without a PauseScreen it does nothing.
 */
#include "game/ScreenTapForPlay.h"

#include "game/PauseScreen.h"

void ScreenTapForPlay::OnPointerClick(const engine::PointerEventData&) {
    if (auto* pause = engine::SceneObject::FindFirst<PauseScreen>()) pause->SetPlay();
}
