#pragma once
// A colour gradient: colour keys at positions 0..1; between keys the colour is blended linearly, before
// the first key and after the last it is that key's colour. No key gives white.
#include <utility>
#include <vector>

#include "platform/engine/Math.h"

struct ColorGradient {
    // (position, colour), sorted by position.
    std::vector<std::pair<float, engine::Color>> keys;

    engine::Color Evaluate(float t) const;
};
