#pragma once
// One colour scheme of the track. `roadUIColor` and `finishColor` are kept with the scheme but not
// applied.
#include <string>

#include "level/ColorGradient.h"
#include "platform/engine/Math.h"

struct paletteColors {
    std::string name;
    engine::Color roadUIColor;
    engine::Color humanColor;
    engine::Color wallsColor;
    engine::Color floorColor;
    ColorGradient skyColor;
    engine::Color finishColor;
    engine::Color trampolineColor;
    engine::Color buildingsColor;
};
