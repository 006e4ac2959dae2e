#include "content/LevelMaterials.h"

#include <cmath>

namespace content {

using engine::Color;
using engine::MakeMaterial;

namespace {
// A bright rainbow from red (bottom block) to violet (top block).
Color Rainbow(float t) {
    // Covers 0.8 of the colour wheel in sectors of one sixth, stopping at violet before red
    // returns. For t = 0.5, h is 2.4 and x is 0.4, giving (0, 1, 0.4), softened to (0.25, 1,
    // 0.55).
    const float h = t * 0.8f * 6.0f;
    const float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
    Color c;
    switch (static_cast<int>(h) % 6) {
    case 0:
        c = {1, x, 0};
        break;
    case 1:
        c = {x, 1, 0};
        break;
    case 2:
        c = {0, 1, x};
        break;
    case 3:
        c = {0, x, 1};
        break;
    case 4:
        c = {x, 0, 1};
        break;
    default:
        c = {1, 0, x};
        break;
    }
    // Soften toward white for the game's pastel look.
    return {0.25f + 0.75f * c.r, 0.25f + 0.75f * c.g, 0.25f + 0.75f * c.b, 1};
}
} // namespace

LevelMaterials& GetLevelMaterials() {
    static LevelMaterials* m = [] {
        auto* l = new LevelMaterials();
        l->human = MakeMaterial("people", Color::FromHex(0x3A7BD5));
        l->walls = MakeMaterial("walls", Color::FromHex(0xFF7A59));
        l->floorUp = MakeMaterial("floorUp", Color::FromHex(0xE8EEF5));
        l->floor = MakeMaterial("floor", Color::FromHex(0xB8C4D6));
        l->finish = MakeMaterial("finish", Color::FromHex(0xFFD54A));
        l->trampoline = MakeMaterial("trampoline", Color::FromHex(0x39D98A));
        l->buildings = MakeMaterial("buildings", Color::FromHex(0x8FA3C7));
        l->coin = MakeMaterial("coin", Color::FromHex(0xFFC928));
        l->coin->emission = Color::FromHex(0x4A3500);
        l->windows = MakeMaterial("windows", Color::FromHex(0xFFF6D8));
        l->windows->emission = Color::FromHex(0x3A3626);
        // The towers stand far beside and below the track: no shadow reaches them.
        l->buildings->receiveShadows = false;
        l->windows->receiveShadows = false;
        l->blockIdle = MakeMaterial("finishBlock", Color::FromHex(0xD9DEE8));
        l->gapEdge = MakeMaterial("gapEdge", Color::FromHex(0x59657A));
        // Of a slab only its sides show (its top is under the brighter plate): they stay unshaded.
        l->floor->receiveShadows = false;
        l->gapEdge->receiveShadows = false;
        for (int i = 0; i < 15; ++i) {
            auto lit = MakeMaterial("finishLit" + std::to_string(i), Rainbow(i / 14.0f));
            lit->emission = Color(0.15f, 0.15f, 0.15f, 1);
            l->blockLit.push_back(lit);
        }
        return l;
    }();
    return *m;
}

} // namespace content
