#pragma once
// The level builder. Before the first frame it lays the whole track of the current level ("level",
// zero-based) end to end along +z from z = -10 at height 0, from one of three sources:
//   1. a hand-made level template of `lvlSetting`, for the first level numbers;
//   2. the first cell of row "level" of a round table: the round hash, space-separated piece tokens
//      ("f3" places floorCollection[3], "t1" troubleCollection[1]), after two start floors
//      (floorCollection[0]) and closed by the finish area, the finish staircase and the piece beyond
//      it;
//   3. the round generator, which draws floors while the people balance is below 15 and troubles
//      from then on, by weight, until the track reaches targetLevelDistance, and records the hash.
// The round table is mainTextAssets[variant value of the A/B test "UpdateLevel6_9"]. The builder also
// rebuilds the ring with 1 + "up_units_level" members and lines the track with buildings.
//
// Bad data never leaves a level without its finish: a token whose number does not parse or is out of
// range is skipped, chances that fall short of the draw choose the last entry with a chance, an empty
// row is generated instead, a variant outside the tables uses table 0, a negative level counter is
// read as 0; each such fault is logged once per level.
//
// Debug mode (`isDebug`) ignores the round table; each generated hash is appended, with a line end,
// to "rounds.txt" in the working directory, and `counts` rounds are generated in a row (the track of
// the last one stays).
#include <set>
#include <string>
#include <vector>

#include "level/floorPrefab.h"
#include "level/levelSettings.h"
#include "platform/csv/CsvReader.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/ui/Graphics.h"

class CircleStack;

class NewMapGenerator : public engine::Component {
public:
    NewMapGenerator();

    // The buildings and their parent: none, no buildings (a track a test lays on its own).
    engine::Ref<engine::SceneObject> buildingsParent;
    engine::TemplateRef finishPrefab;
    engine::TemplateRef buildingPrefab;
    engine::TemplateRef topFinish;
    // A piece laid at the end of the track right before the staircase (a finish-area gap); none: the
    // staircase follows the last piece.
    engine::TemplateRef finishArea;
    engine::TemplateRef humanPrefab;
    bool isBalanced = false;
    std::vector<floorPrefab> floorCollection;
    std::vector<floorPrefab> troubleCollection;
    engine::Ref<engine::SceneObject> floorParent;
    int currentHumans = 0;
    levelSettings lvlSetting;
    float targetLevelDistance = 0;
    int currentLevelDistance = 0;
    float currentYPos = 0;
    std::string keyHash;
    engine::CsvTable mainTextDeserialized;
    // The round tables' text, indexed by the A/B variant value.
    std::vector<std::string> mainTextAssets;
    bool isDebug = false;
    int counts = 1;
    int current = 0;
    // The round-table label; none: nothing shows it (a track a test lays on its own).
    engine::Ref<engine::Text> txtVersionNumber;
    // The ring whose members the builder creates (looked up when not set).
    engine::Ref<CircleStack> crclStack;

    static constexpr const char* kTestName = "UpdateLevel6_9";
    static constexpr int kPeopleThreshold = 15;
    static constexpr float kRoundLength = 500.0f;
    // Draws in a row that add no length before the round generator gives up on reaching its length.
    static constexpr int kMaxDrawsWithoutLength = 200;
    // The most pieces a round row may lay (the shipped rows have about 25); the rest is refused, logged.
    static constexpr int kMaxRowPieces = 200;

    // The finish templates, the member template and the track's parent are set by the scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void Start() override;

    // Rebuilds the ring: destroys its members, then creates 1 + "up_units_level" free copies (a stored level
    // outside 0..5 counts as 0) of humanPrefab, each handed to the ring, and recomputes the radius.
    void GenerateCharacters();
    // Lines both sides of the track with buildings, from z = 0 to targetLevelDistance.
    void SpawnBuildings();
    // Stores `number` under "RoundsVariantKey" and reloads the game scene.
    void ChangeRoundsVariants(int number);
    // Editor validation: with isBalanced, each list's chances are divided by their sum.
    void OnValidate();

    engine::Routine loadMap(std::string hash);
    engine::Routine updateMap();

    // The weighted draw: d from 0 to 99 999 gives f = d / 100000 and the first entry at which the running
    // sum of chances is not below f (so d = 0 gives entry 0). When the chances fall short of f,
    // `fellShort` is set and the last entry with a chance is given. -1 for an empty list.
    static int ChooseByDraw(const std::vector<floorPrefab>& list, int d, bool* fellShort = nullptr);
    // The hash split at spaces, empty entries dropped.
    static std::vector<std::string> SeparateHash(const std::string& hash);

private:
    void ChangeMapAfterRemoteData(int index);
    // Places entry `number` of `list` at the end of the track; false (logged) when it cannot.
    bool SpawnNumberFloor(int number, const std::vector<floorPrefab>& list, const char* listName);
    // Places a piece template at the end of the track and moves the end on by its FloorConfig.
    bool SpawnPiece(const engine::TemplateRef& floor, const std::string& what);
    // Weighted draw from `list`; appends the token to keyHash and places the piece. `drawn` gets the
    // chosen entry (-1 for an empty list).
    bool SpawnNewFloor(const std::vector<floorPrefab>& list, const std::string& word, int* drawn = nullptr);
    void SpawnFinish();
    // One building at x and z of `base`; its height and z offset are drawn here (in that order), so
    // every building draws x, height and z.
    void SpawnBuilding(const engine::Vec3& base);
    // Places one token of a round hash; other tokens are skipped.
    void SpawnToken(const std::string& token);
    engine::Transform* TrackParent() const;
    // A warning, once per builder and text.
    void WarnOnce(const std::string& message);

    std::set<std::string> warned_;
    engine::Ref<engine::SceneObject> wheel_;
};
