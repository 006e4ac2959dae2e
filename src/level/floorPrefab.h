#pragma once
// One entry of a piece list: the piece's template and its draw weight (the chances of a list add up
// to 1).
#include "platform/engine/Template.h"

struct floorPrefab {
    engine::TemplateRef floor;
    float chance = 0.0f;
};
