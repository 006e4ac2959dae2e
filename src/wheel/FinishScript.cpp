/*
 * Lights one staircase block, using a single index into three parallel lists.
 */
#include "wheel/FinishScript.h"

#include "platform/engine/Log.h"

void FinishScript::SetTrueColorForNumberBlock(int num) {
    if (num > 14) return;
    const auto index = static_cast<size_t>(num);
    // The lists may differ in length, so each is checked. A negative num is caught by its own
    // test.
    if (num < 0 || index >= myObjects.size() || index >= colors.size() || index >= txtsMultiplier.size()) {
        engine::LogError("finish staircase has no number block " + std::to_string(num));
        return;
    }
    if (myObjects[index])
        if (auto* r = myObjects[index]->GetComponent<engine::MeshRenderer>()) r->material = colors[index];
    if (txtsMultiplier[index]) txtsMultiplier[index]->color = whiteColor;
}
