/*
 * Puts the level half of the game scene together: the A/B objects, the level builder with its
 * parents, templates and tables, the fog and palette controllers, and a text label. The templates
 * are registered first, then fetched by name into the builder, which is afterwards linked with the
 * ring and the mover found on the wheel. The level source is checked last, when the builder is
 * ready to be handed over.
 */
#include "content/LevelContent.h"

#include "abtest/ABManager.h"
#include "abtest/HideAB.h"
#include "content/GeneratedLevel.h"
#include "content/LevelData.h"
#include "content/LevelMaterials.h"
#include "content/LevelPieces.h"
#include "level/ColorController.h"
#include "level/FogController.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"

namespace content {

using namespace engine;

namespace {

// Resolves each catalogue entry's name to its template and carries its chance over unchanged, in
// catalogue order.
std::vector<floorPrefab> PieceList(const std::vector<PieceDef>& pieceDefs) {
    std::vector<floorPrefab> list;
    list.reserve(pieceDefs.size());
    for (const PieceDef& s : pieceDefs)
        list.push_back({PieceTemplate(s.name), s.chance});
    return list;
}

} // namespace

// Expects the wheel to exist already, with its components added, because the ring and the mover
// are looked up on it here. Either may be absent, and its link is then left out.
void AddLevelObjects(SceneObject& wheel) {
    // Both registrations come before the Templates::Get calls below, which look templates up by
    // name.
    RegisterPieceTemplates();
    RegisterHandmadeTemplates();
    const LevelData& data = GetLevelData();
    const LevelMaterials& mats = GetLevelMaterials();

    // The A/B manager: the first one lives on across scenes, later copies remove themselves.
    SceneObject& ab = SceneObject::Create("ABManager");
    ab.AddComponent<ABManager>().abGroups = data.rounds.tests;
    ab.AddComponent<HideAB>();

    SceneObject& level = SceneObject::Create("Level");
    SceneObject& track = SceneObject::Create("Track", level);
    SceneObject& buildings = SceneObject::Create("Buildings", level);
    auto& gen = level.AddComponent<NewMapGenerator>();
    // Track pieces and buildings get separate parents under the level object.
    gen.floorParent = &track;
    gen.buildingsParent = &buildings;
    gen.finishArea = Templates::Get("FinishArea");
    gen.finishPrefab = Templates::Get("Finish");
    gen.topFinish = Templates::Get("TopFinish");
    gen.buildingPrefab = Templates::Get("Building");
    gen.humanPrefab = PersonTemplate();
    gen.floorCollection = PieceList(Pieces().floors);
    gen.troubleCollection = PieceList(Pieces().troubles);
    gen.isBalanced = true;
    gen.OnValidate();
    // List position i holds template "level/i", so the order of the levels in the data is the
    // order the builder sees.
    for (int i = 0; i < static_cast<int>(data.handmade.size()); ++i)
        gen.lvlSetting.levels.push_back(Templates::Get(HandmadeTemplateName(i)));
    gen.mainTextAssets = data.tableTexts;
    gen.isDebug = false;
    gen.counts = 1;

    // The level builder's partners on the wheel.
    if (auto* ring = wheel.GetComponentInChildren<CircleStack>(true)) {
        // The link goes both ways: the builder knows the ring and the ring knows the builder.
        gen.crclStack = ring;
        ring->mapGen = &gen;
    }
    if (auto* mover = wheel.GetComponent<CirlceMover>()) mover->mpGen = &gen;

    // Fog stays off for every camera but the main one.
    level.AddComponent<FogController>();

    auto& palette = level.AddComponent<ColorController>();
    palette.colors = data.palettes;
    // These are the shared materials that the pieces are drawn with, so recolouring one here shows
    // on each object using it.
    palette.humanMat = mats.human;
    palette.wallsMat = mats.walls;
    palette.floorUp = mats.floorUp;
    palette.floorMat = mats.floor;
    palette.finishMat = mats.finish;
    palette.trampolineMat = mats.trampoline;
    palette.buildingsMat = mats.buildings;

    // The round-table label in a corner of the screen.
    SceneObject& ui = SceneObject::Create("LevelUI");
    ui.AddComponent<Canvas>().sortOrder = 1;
    SceneObject& label = SceneObject::Create("VersionLabel", ui);
    auto& rect = label.AddComponent<UIRect>();
    // Anchors and pivot share the point (1, 0), so the offset is measured from that corner to the
    // label's own corner, 28 units inwards and 122 along y.
    rect.anchorMin = rect.anchorMax = Vec2(1, 0);
    rect.pivot = Vec2(1, 0);
    rect.anchoredPosition = Vec2(-28, 122);
    rect.sizeDelta = Vec2(200, 26);
    auto& text = label.AddComponent<Text>();
    text.fontSize = 18;
    text.align = TextAlign::Right;
    text.color = Color(0.1f, 0.15f, 0.25f, 0.55f);
    gen.txtVersionNumber = &text;

    // Stays at the end: the call takes the finished builder and switches it off, while its fields
    // and links remain in place for their readers.
    if (GetLevelSource() == LevelSource::Generated) AddGeneratedLevel(level, gen, wheel);
}

} // namespace content
