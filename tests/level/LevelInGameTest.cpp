// The level in the real game scene: every level number gets a whole level from its source, closed by
// the finish, with the ring rebuilt, the palette applied and the buildings along the track.
#include <gmock/gmock.h>

#include "abtest/ABManager.h"
#include "content/LevelPieces.h"
#include "game/SettingsKeys.h"
#include "level/BrickController.h"
#include "level/ColorController.h"
#include "level/FloorConfig.h"
#include "level/LevelController.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Scene.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "support/GameFixture.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"
#include "wheel/FinishScript.h"
#include "wheel/ParticleController.h"

using namespace engine;

namespace {

struct SourceCase {
    const char* name;
    int level;
    bool handmade;
    bool generated;
};

class LevelInGame : public GameFixture, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(LevelInGame, WholeLevelFromItsSource) {
    const SourceCase& c = GetParam();
    Settings::SetInt(keys::kLevel, c.level);
    Settings::SetInt(keys::kUpUnitsLevel, 2);
    Launch();
    Seconds(0.5); // a generated round places its finish after a quarter of a second

    auto& gen = Get<NewMapGenerator>();
    EXPECT_EQ(SceneObject::FindFirst<LevelController>() != nullptr, c.handmade);
    EXPECT_EQ(!gen.keyHash.empty(), c.generated);
    if (c.handmade) {
        EXPECT_EQ(gen.targetLevelDistance, SceneObject::FindFirst<LevelController>()->myLength);
        EXPECT_TRUE(gen.floorParent->transform.children().empty());
    } else {
        EXPECT_EQ(gen.targetLevelDistance, 500);
    }
    // Closed by the staircase and the finish platform beyond it.
    auto& finish = Get<FinishScript>();
    SceneObject* win = SceneObject::FindByTag("FinishWin");
    ASSERT_NE(win, nullptr);
    EXPECT_GT(win->transform.position().z, finish.transform().position().z);
    EXPECT_GT(finish.transform().position().z, 150);
    // Right before the staircase, the finish area's gap, marked as such (asleep while far ahead).
    SceneObject* finishGap = nullptr;
    for (auto& o : Scene::Active()->objects())
        if (o->name == "FinishGap" && !o->IsDestroyed()) finishGap = o.get();
    ASSERT_NE(finishGap, nullptr);
    EXPECT_EQ(finishGap->tag, "fall");
    EXPECT_TRUE(finishGap->GetComponent<BrickController>()->isFinishMode);
    const float before = finish.transform().position().z - finishGap->transform.position().z;
    EXPECT_GT(before, 0);
    EXPECT_LT(before, content::kFinishAreaLength);

    // The ring holds 1 + "up_units_level" members in the start formation; the builder is its mapGen.
    auto& ring = Get<CircleStack>();
    EXPECT_EQ(ring.myParticles.size(), 3u);
    EXPECT_EQ(ring.mapGen.get(), &gen);
    EXPECT_EQ(Get<CirlceMover>().mpGen.get(), &gen);

    EXPECT_GT(gen.buildingsParent->transform.childCount(), 20);
    EXPECT_TRUE(Settings::HasKey(keys::kRColor));

    // The round table follows the player's A/B variant.
    ASSERT_TRUE(ABManager::Instance);
    const std::string variant = Settings::GetString(keys::kAssignedGroupUpdateLevel6_9);
    EXPECT_TRUE(variant == "C_Control" || variant == "C_1") << variant;
    EXPECT_EQ(gen.txtVersionNumber->text, variant == "C_1" ? "Version 1" : "Version 0");
}

INSTANTIATE_TEST_SUITE_P(Sources, LevelInGame,
                         ::testing::Values(SourceCase{"FirstHandmade", 0, true, false},
                                           SourceCase{"SecondHandmade", 1, true, false},
                                           SourceCase{"FirstFromTable", 2, false, false},
                                           SourceCase{"LateFromTable", 99, false, false},
                                           SourceCase{"BeyondTheTable", 400, false, true}),
                         [](const ::testing::TestParamInfo<SourceCase>& p) {
                             return std::string(p.param.name);
                         });

class LevelRun : public GameFixture {};

TEST_F(LevelRun, PiecesBehindTheRollingWheelVanish) {
    Settings::SetInt(keys::kLevel, 2);
    Launch();
    auto& gen = Get<NewMapGenerator>();
    ASSERT_FALSE(gen.floorParent->transform.children().empty());
    Ref<SceneObject> firstStart = &gen.floorParent->transform.children()[0]->object(); // centred at -5
    Tap({360, 700});
    ASSERT_TRUE(RunUntil([&] { return Get<CirlceMover>().transform().position().z > 46; }, 6))
        << "the wheel did not roll";
    Seconds(0.1);
    EXPECT_FALSE(firstStart);
    for (FloorConfig* piece : SceneObject::FindAll<FloorConfig>())
        EXPECT_LE(Get<CirlceMover>().transform().position().z - piece->transform().position().z, 50.5f);
}

TEST_F(LevelRun, PeopleWearThePaletteColour) {
    Settings::SetInt(keys::kLevel, 2);
    Settings::SetInt(keys::kUpUnitsLevel, 3);
    Launch();
    auto& palette = Get<ColorController>();
    ASSERT_TRUE(palette.humanMat);
    const Color people(Settings::GetFloat(keys::kRColor, -1), Settings::GetFloat(keys::kGColor, -1),
                       Settings::GetFloat(keys::kBColor, -1), palette.humanMat->color.a);
    EXPECT_EQ(palette.humanMat->color, people);
    // Both figures of every person, in the ring and waiting on the track, whatever its model.
    int figures = 0;
    for (ParticleController* person : SceneObject::FindAll<ParticleController>())
        for (SceneObject* pose : {person->myUpPose.get(), person->myDownPose.get()}) {
            ASSERT_NE(pose, nullptr);
            Transform* torso = pose->transform.Find("torso.mesh", true);
            ASSERT_NE(torso, nullptr);
            EXPECT_EQ(torso->object().GetComponent<MeshRenderer>()->material, palette.humanMat);
            ++figures;
        }
    EXPECT_GE(figures, 8);
}

} // namespace
