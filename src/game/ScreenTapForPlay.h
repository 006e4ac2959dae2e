#pragma once
// ScreenTapForPlay: a tap (pointer click) on its screen area resumes the game through the scene's
// PauseScreen.
#include "platform/engine/SceneObject.h"
#include "platform/input/Pointer.h"

class ScreenTapForPlay : public engine::Component, public engine::IPointerClickHandler {
public:
    void OnPointerClick(const engine::PointerEventData& e) override;
};
