#pragma once
// Picks one colour scheme per level (drawn before the first frame) and applies it: the shared
// materials are recoloured in place, so every object using them changes at once; the sky colour
// (the gradient at 0) becomes the main camera's background, the fog colour and the tint of the bottom
// bars. The people colour is stored for the result screens under "rColor", "gColor", "bColor" and
// again under "rColorh", "gColorh", "bColorh" (floats).
#include <vector>

#include "level/paletteColors.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/data/Render.h"
#include "platform/ui/Graphics.h"

class ColorController : public engine::Component {
public:
    int currentPalette = 0;
    std::vector<paletteColors> colors;
    engine::MaterialRef humanMat, wallsMat, floorUp, floorMat;
    engine::MaterialRef finishMat; // not recoloured
    engine::MaterialRef trampolineMat, buildingsMat;
    std::vector<engine::Ref<engine::Image>> downUI;

    void Start() override;
    void SetPalette(const paletteColors& clrs);
    // What editing shows: scheme `currentPalette`.
    void OnValidate();
};
