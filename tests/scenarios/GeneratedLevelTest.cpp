// A generated level played whole: the streaming generator's track carries the wheel to the finish
// staircase and the level is won; the ring forms, the level's length is the generator's, and the
// track stays short behind the wheel. And the result screens' figures: their first animations, and
// the simplified meshes on a slow device.
#include <algorithm>

#include "content/GeneratedLevel.h"
#include "game/SettingsKeys.h"
#include "level/MapGenerator.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/data/LodMesh.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "support/GameFixture.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace {

class GeneratedLevelTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        content::SetLevelSource(content::LevelSource::Generated);
    }
    void TearDown() override {
        content::SetLevelSource(content::LevelSource::Rounds);
        GameFixture::TearDown();
    }
};

TEST_F(GeneratedLevelTest, PlaysToTheFinishAndWins) {
    Settings::SetInt(keys::kLevel, 3);
    Launch();
    auto& gen = Get<MapGenerator>();
    auto& ring = Get<CircleStack>();
    // The builder forms the ring but lays nothing; it carries the generator's length.
    EXPECT_EQ(ring.myParticles.size(), 1u);
    ASSERT_NE(ring.mapGen.get(), nullptr);
    EXPECT_FALSE(ring.mapGen->IsEnabled());
    EXPECT_EQ(ring.mapGen->targetLevelDistance, gen.targetLevelDistance);
    EXPECT_TRUE(SceneObject::FindAllByTag("floor").size() > 50);
    // A straight run without obstacles from here on (those already laid stay): the track itself
    // takes the wheel to the finish.
    gen.isWallEn = gen.isFallEn = false;
    Press({360, 900});
    size_t most = 0;
    float furthest = 0;
    RunUntil(
        [&] {
            if (ActiveSceneName() != "Main") return true;
            if (auto* m = SceneObject::FindFirst<CirlceMover>())
                furthest = std::max(furthest, m->transform().position().z);
            most = std::max(most, SceneObject::FindAllByTag("floor").size());
            return false;
        },
        90);
    Release();
    EXPECT_EQ(ActiveSceneName(), "Win");
    EXPECT_GT(furthest, 300);
    EXPECT_LT(most, 400u); // about 130 units of three lanes at a time, not the whole level
}

// A wheel held in place by the generated lanes (against the side of a higher lane while running, or
// under the underside of one while climbing a wall) loses the level instead of standing there.
TEST_F(GeneratedLevelTest, AWheelHeldInPlaceLosesTheLevel) {
    for (bool climbing : {false, true}) {
        SCOPED_TRACE(climbing ? "climbing" : "running");
        TearDown();
        SetUp();
        Settings::SetInt(keys::kLevel, 3);
        Launch();
        Press({360, 900});
        Seconds(0.5);
        auto& m = Get<CirlceMover>();
        HoldWheel(); // the lanes hold it: it neither moves on nor rises
        if (climbing) {
            m.moveDir = moveDirection::up;
            m.wallY = 100; // a wall it would only clear far above
        }
        ASSERT_TRUE(RunUntil([&] { return ActiveSceneName() != "Main"; }, 6));
        EXPECT_EQ(ActiveSceneName(), "Lose");
    }
    Release();
}

TEST_F(GeneratedLevelTest, DebugHookSwitchesTheNextGameScene) {
    content::SetLevelSource(content::LevelSource::Rounds);
    Launch();
    EXPECT_EQ(SceneObject::FindFirst<MapGenerator>(), nullptr);
    content::PlayGeneratedLevels(true);
    Frames(3);
    EXPECT_NE(SceneObject::FindFirst<MapGenerator>(), nullptr);
    content::PlayGeneratedLevels(false);
    Frames(3);
    EXPECT_EQ(SceneObject::FindFirst<MapGenerator>(), nullptr);
    EXPECT_TRUE(Get<NewMapGenerator>().IsEnabled());
}

// The result scenes' figures: their first triggers, and the simplified meshes when the stored frame
// rate is at or below the A/B manager's threshold (30).
class ResultFiguresTest : public GameFixture, public ::testing::WithParamInterface<float> {};

TEST_P(ResultFiguresTest, AnimateAndSimplifyOnSlowDevices) {
    const float fps = GetParam();
    const bool simplified = fps <= 30;
    Settings::SetFloat(keys::kFPSCount, fps);
    Launch();
    for (const char* scene : {"Win", "Lose"}) {
        SCOPED_TRACE(scene);
        LoadAndStart(scene);
        std::vector<std::string> first;
        for (Animator* a : SceneObject::FindAll<Animator>()) {
            if (a->object().name.rfind("MemberFigure", 0) != 0 && a->object().name.rfind("Figure", 0) != 0)
                continue;
            EXPECT_EQ(a->GetComponent<LodMesh>() != nullptr, simplified) << a->object().name;
            if (!a->triggers().empty()) first.push_back(a->triggers().front());
        }
        std::sort(first.begin(), first.end());
        if (std::string(scene) == "Win")
            EXPECT_EQ(first, (std::vector<std::string>{"dance", "win_1", "win_1"}));
        else
            EXPECT_EQ(first, (std::vector<std::string>{"SadIdle", "SadIdle", "lose_1"}));
    }
}

INSTANTIATE_TEST_SUITE_P(StoredFrameRate, ResultFiguresTest, ::testing::Values(20.0f, 60.0f));

} // namespace
