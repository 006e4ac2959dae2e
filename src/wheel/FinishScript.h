#pragma once
// FinishScript: the finish staircase (tagged "wall", with a brick). Each member spent on it lights
// the next number block: its renderer takes the lit material and its label (a label placed in the
// world) turns white. Blocks beyond the fifteenth are not lit.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"

class FinishScript : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> myObjects; // number blocks, bottom first
    engine::Color whiteColor = engine::Color::White();
    std::vector<engine::Ref<engine::WorldText>> txtsMultiplier; // the blocks' labels
    std::vector<engine::MaterialRef> colors;

    void SetTrueColorForNumberBlock(int num);
};
