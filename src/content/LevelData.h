#pragma once
// The level data the content reads from assets/, parsed once per process:
//   palettes/palettes.json  colour schemes: {"palettes": [{"name", "roadUI", "human", "walls",
//                           "floor", "sky": [colours from the gradient's start to its end], "finish",
//                           "trampoline", "buildings"}]}, colours as "#RRGGBB" or "#RRGGBBAA"
//   rounds/rounds.json      the A/B tests ({"tests": [{"name", "variants": [{"name", "weight",
//                           "value"}]}]}) and the round tables by variant value ({"tables": [paths]})
//   rounds/*.csv            round tables: row i is level i, its first cell the round hash; the other
//                           cells note the row's length, people and cost for authors and the checks
//   levels/levels.json      the hand-made levels, in level order ({"levels": [paths]}); each level
//                           file: {"name", "pieces": [piece names, the start floors included],
//                           "people": [{"x", "z", "tower"}], "money": [{"x", "z", "count", "step",
//                           "dx"}]}, extra people and money at world z
// Pieces: content/LevelPieces.h.
#include <optional>
#include <string>
#include <vector>

#include "abtest/ABGroup.h"
#include "content/LevelPieces.h"
#include "level/paletteColors.h"

namespace content {

struct HandmadeLevel {
    std::string name;
    std::vector<std::string> pieces;
    std::vector<PersonSpot> people;
    std::vector<MoneyRow> money;
};

struct RoundsConfig {
    std::vector<ABGroup> tests;
    std::vector<std::string> tables;
};

struct LevelData {
    std::vector<paletteColors> palettes;
    RoundsConfig rounds;
    std::vector<std::string> tableTexts; // by variant value; a missing file gives an empty table
    std::vector<HandmadeLevel> handmade;
};

std::optional<std::vector<paletteColors>> ParsePalettes(const std::string& json, std::string* error);
std::optional<RoundsConfig> ParseRoundsConfig(const std::string& json, std::string* error);
std::optional<HandmadeLevel> ParseHandmadeLevel(const std::string& json, std::string* error);
// "#RRGGBB" or "#RRGGBBAA"; nullopt otherwise.
std::optional<engine::Color> ParseColor(const std::string& text);

// Everything above from the shipped assets, read once; faults are logged and leave the part empty.
const LevelData& GetLevelData();

// Template names of the hand-made levels ("level/<n>", n from 0), registered with the pieces.
std::string HandmadeTemplateName(int index);
void RegisterHandmadeTemplates();
// A hand-made level under `root`: its pieces end to end from z = -10 at height 0 (as the builder lays
// a round), its extra people and money, and the finish; the root's LevelController holds the length to
// the finish. Unknown pieces are skipped with a logged error.
void BuildHandmade(engine::SceneObject& root, const HandmadeLevel& level);

// Places the finish area, then the finish staircase and the piece beyond it, at the end of a track
// ending at z `end`, height `y` (the level builder's SpawnFinish rule), under `parent`. Returns the z
// at which the staircase stands (the end of the finish area).
int PlaceFinish(engine::SceneObject& parent, float y, int end);

} // namespace content
