#pragma once
// The shared materials of the track. The palette recolours the first seven in place at every level
// start (people, walls, floor, floor top, trampolines, buildings; the finish keeps its colour), so every
// object that uses them changes at once. The member figures take `human` for their clothes; the fade
// screen reads its colour.
#include <vector>

#include "platform/render/data/Render.h"

namespace content {

struct LevelMaterials {
    engine::MaterialRef human, walls, floorUp, floor, finish, trampoline, buildings;
    engine::MaterialRef coin, windows, blockIdle, gapEdge;
    // The lit colour of each finish block, bottom first (15).
    std::vector<engine::MaterialRef> blockLit;
};

// Made on first use, alive for the process.
LevelMaterials& GetLevelMaterials();

} // namespace content
