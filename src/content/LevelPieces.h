#pragma once
// Track pieces as data. The piece catalogue (assets/pieces/pieces.json) describes every floor and
// trouble piece; each description becomes a template "piece/<name>" whose root carries FloorConfig.
// Also the finish templates ("FinishArea": the piece laid just before the staircase, whose gap is
// marked as the finish area; "Finish": the staircase; "TopFinish": landing, finish bridge and the
// finish platform) and the decorative building ("Building").
//
// Piece coordinates: the root stands at the centre of the piece's length (start + length / 2, whole
// numbers) on the track surface; `z` values in a description count from the piece's start, `x` from
// the track's centre line. The track is `width` wide; its surface is the root's y = 0 at the start and
// y = rise at the end.
//
// Costs: a wall of vertical scale s takes the smallest k with 2k >= s - 0.6 members (its usable height
// is s - 0.6 and rungs are 2 apart); a gap of length g takes the smallest k with 2k >= g - 0.05 planks
// (the wheel meets the gap within a few tenths of its edge). Every member spent needs one more left on
// the ring, or the run is lost.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Template.h"

namespace engine {
class SceneObject;
}

namespace content {

struct PersonSpot {
    float x = 0, z = 0;
    int tower = 1; // the person and tower - 1 companions stacked above it
};

struct MoneyRow {
    float x = 0, z = 0;
    int count = 1;
    float step = 2; // along z between coins
    float dx = 0;   // sideways between coins
};

struct TrampolineSpot {
    float x = 0, z = 0, width = 4, depth = 3;
};

// One piece as the piece catalogue describes it: what its template is built from.
struct PieceDef {
    enum class Kind { Floor, Wall, Gap };
    std::string name;
    Kind kind = Kind::Floor;
    int length = 10;
    int rise = 0;
    int humans = 0;
    float chance = 0;
    std::vector<PersonSpot> people;
    std::vector<MoneyRow> money;
    // Wall: its front face at `at`, vertical scale `height`, split across the width into `bricks`.
    // Gap: from `at`, `gap` long.
    float at = 0;
    float height = 0;
    int bricks = 1;
    float gap = 0;
    std::optional<TrampolineSpot> trampoline;

    int People() const;
    // Members the piece costs a player who meets its obstacle (the trampoline missed).
    int Cost() const;
};

struct PieceCatalogue {
    float width = 12;
    std::vector<PieceDef> floors, troubles;
    const PieceDef* Find(const std::string& name) const;
};

// What the piece catalogue and the level files may hold; more is refused with a logged error.
constexpr int kMaxPieceLength = 500; // along z, at least 1
constexpr int kMaxPieceRise = 50;
constexpr int kMaxTower = 50;     // people stacked in one spot
constexpr int kMaxRowCoins = 100; // coins in one money row
constexpr int kMaxPiecePeople = 500;
constexpr int kMaxPieceCoins = 500;
constexpr int kMaxBricks = 32;
constexpr float kMaxCoordinate = 1000.0f;
constexpr int kMaxLevelPieces = 200;  // pieces of a hand-made level
constexpr int kMaxLevelPeople = 1000; // people a hand-made level adds, towers counted
constexpr int kMaxLevelCoins = 2000;  // coins a hand-made level adds

constexpr float kWallDepth = 2.0f;
constexpr float kFinishHeight = 30.0f; // 15 blocks of 2
// The finish area: floor, a gap of kFinishGap (2 planks) from kFinishGapAt, floor up to the staircase.
constexpr int kFinishAreaLength = 10;
constexpr float kFinishGapAt = 2.0f, kFinishGap = 4.0f;
constexpr int kFinishBlocks = 15;

int WallCost(float verticalScale);
int GapCost(float gapLength);

// Parses a catalogue; nullopt with `error` set when the text is not a valid catalogue.
std::optional<PieceCatalogue> ParsePieces(const std::string& json, std::string* error);
// The shipped catalogue, loaded once (an unreadable one gives an empty catalogue, logged).
const PieceCatalogue& Pieces();

// Registers (once per process, or again after Templates::Clear) the member-independent templates and
// every piece of Pieces(). The person template is looked up by name when a piece is built.
void RegisterPieceTemplates();
engine::TemplateRef PieceTemplate(const std::string& pieceName);
std::string PieceTemplateName(const std::string& pieceName);

// The template of one person (the ring member, content/MemberTemplate.h).
engine::TemplateRef PersonTemplate();

// Builds a piece's content under `root` (used by the piece templates and by hand-made levels).
void BuildPiece(engine::SceneObject& root, const PieceDef& pieceDef, float width);
// People (a person and its companions stacked above, facing the oncoming wheel) and one row of money
// standing on the track surface at height `y`, in `root`'s local coordinates.
void AddPeople(engine::SceneObject& root, const PersonSpot& spot, float y);
void AddMoney(engine::SceneObject& root, const MoneyRow& row, float y);

} // namespace content
