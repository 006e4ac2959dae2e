// The character animation components: the first trigger each one gives, and the switch to the
// simplified meshes by the stored frame rate.
#include "abtest/ABManager.h"
#include "content/Figures.h"
#include "game/SettingsKeys.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/data/LodMesh.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "support/HeadlessGame.h"
#include "wheel/CharacterProgressiveMeshController.h"
#include "wheel/IdleAnimation.h"
#include "wheel/RandomAnimation.h"
#include "wheel/SetWiinAnimation.h"
#include "wheel/ShadowQualityController.h"

using namespace engine;

namespace {

using CharacterAnimationTest = HeadlessGame;

// Returns the whole trigger history, so comparing it with a one-element list also proves that
// nothing fired twice. The object must have an Animator, as the pointer isn't checked.
std::vector<std::string> Triggers(const SceneObject& o) {
    return o.GetComponent<Animator>()->triggers();
}

TEST_F(CharacterAnimationTest, IdleAnimationFirstTrigger) {
    struct Case {
        bool moving, one, finish, lose;
        const char* trigger;
    };
    // The rows fix the precedence: finish beats lose, lose beats moving and one, either of those
    // two gives "on", and with no flag set the result is "idle". The last row, for example, has
    // moving, one and lose set and expects "SadIdle".
    const Case cases[] = {
        {false, false, false, false, "idle"},   {true, false, false, false, "on"},
        {false, true, false, false, "on"},      {false, false, true, false, "dance"},
        {false, false, false, true, "SadIdle"}, {false, false, true, true, "dance"},
        {true, true, false, true, "SadIdle"},
    };
    // All characters are created first and go through the same two frames; index i ties each one
    // back to its row in cases.
    std::vector<SceneObject*> characters;
    for (const Case& c : cases) {
        auto& o = SceneObject::Create("character");
        o.AddComponent<Animator>();
        auto& idle = o.AddComponent<IdleAnimation>();
        idle.isMoving = c.moving;
        idle.isOne = c.one;
        idle.isFinish = c.finish;
        idle.isLose = c.lose;
        characters.push_back(&o);
    }
    // Without an animator nothing happens (and nothing fails).
    SceneObject::Create("no animator").AddComponent<IdleAnimation>().isFinish = true;
    Frames(2);
    for (size_t i = 0; i < characters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Triggers(*characters[i]), std::vector<std::string>{cases[i].trigger});
        EXPECT_EQ(characters[i]->GetComponent<Animator>()->state(), cases[i].trigger);
    }
}

// RandomAnimation plays on the animator put into myAnim, and isWin picks the win or the lose
// trigger. SetWiinAnimation is given no animator by the test, only one on its own object. The
// object without an animator has no expectation: it passes by getting through the frames.
TEST_F(CharacterAnimationTest, RandomAndWinAnimations) {
    auto& win = SceneObject::Create("win");
    auto& winRandom = win.AddComponent<RandomAnimation>();
    winRandom.myAnim = &win.AddComponent<Animator>();
    winRandom.isWin = true;
    auto& lose = SceneObject::Create("lose");
    lose.AddComponent<RandomAnimation>().myAnim = &lose.AddComponent<Animator>();
    SceneObject::Create("no animator").AddComponent<RandomAnimation>();
    auto& dancer = SceneObject::Create("dancer");
    dancer.AddComponent<Animator>();
    dancer.AddComponent<SetWiinAnimation>();
    Frames(2);
    EXPECT_EQ(Triggers(win), std::vector<std::string>{"win_1"});
    EXPECT_EQ(Triggers(lose), std::vector<std::string>{"lose_1"});
    EXPECT_EQ(Triggers(dancer), std::vector<std::string>{"win_1"});
    // Every time its object is shown again.
    dancer.SetActive(false);
    // No frame runs before the check, so the second trigger has to come from the activation
    // itself.
    dancer.SetActive(true);
    EXPECT_EQ(Triggers(dancer), (std::vector<std::string>{"win_1", "win_1"}));
}

TEST_F(CharacterAnimationTest, SimplifiedMeshesOnSlowDevices) {
    struct Case {
        float fps; // < 0: "FPSCount" missing (read as 1000)
        int minFps;
        bool simplified;
    };
    // A figure is simplified when the frame rate is at or below the threshold: 30 against 30 is,
    // 31 against 30 isn't. The missing key, read as 1000, therefore stays detailed against 30 but
    // is simplified against 1000.
    const Case cases[] = {{-1, 30, false}, {-1, 1000, true}, {25, 30, true}, {30, 30, true},
                          {31, 30, false}, {20, 30, true},   {60, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " / " << c.minFps);
        Engine::Get().Reset(std::make_unique<VirtualClock>(1.0 / 60.0));
        // The settings store is opened once for the whole test and keeps the last stored rate, so
        // a missing key has to be made by deleting it, wherever its row stands in the table.
        if (c.fps < 0)
            Settings::DeleteKey(keys::kFPSCount);
        else
            Settings::SetFloat(keys::kFPSCount, c.fps);
        // The manager and its threshold are in place before the figure is built and its first
        // frame runs.
        auto& ab = SceneObject::Create("ABManager").AddComponent<ABManager>();
        ab.isFPSCalculated = true;
        ab.MinFPSCount = c.minFps;
        auto& holder = SceneObject::Create("holder");
        SceneObject& figure = content::BuildFigure(holder, 1);
        Frames(1);
        auto* lod = figure.GetComponent<LodMesh>();
        // The presence of a LodMesh is the sign of the switch. Rows that expect full detail end at
        // the next line, since there are no levels to look at.
        ASSERT_EQ(lod != nullptr, c.simplified);
        if (!lod) continue;
        EXPECT_EQ(lod->meshData, content::FigureLodData());
        EXPECT_FALSE(lod->neverCull);
        EXPECT_EQ(lod->disappearDistance, 175.0f);
        EXPECT_EQ(lod->collected().size(), figure.GetComponentsInChildren<MeshRenderer>(true).size());
        // The two distances lie on either side of the disappear distance of 175: at 10 the figure
        // has its nearest level, at 176 it is hidden.
        EXPECT_EQ(lod->LevelAt(10), 0);
        EXPECT_EQ(lod->LevelAt(176), LodMesh::kHidden);
        // A limb shows the simple capsule near the camera already.
        const MeshRenderer* limb = nullptr;
        // The loop keeps the last limb it meets; one is enough for the mesh check.
        for (MeshRenderer* r : figure.GetComponentsInChildren<MeshRenderer>(true))
            if (r->mesh == "figure.limb") limb = r;
        ASSERT_NE(limb, nullptr);
        EXPECT_EQ(lod->MeshFor(*limb, lod->LevelAt(5)), "capsule.low");
    }
}

// A rate of 5 would be slow against the thresholds used above, but without an ABManager there is
// nothing to compare it with, so the figure keeps its full meshes.
TEST_F(CharacterAnimationTest, NoManagerNoThreshold) {
    Settings::SetFloat(keys::kFPSCount, 5);
    auto& holder = SceneObject::Create("holder");
    SceneObject& figure = content::BuildFigure(holder, 0);
    Frames(1);
    EXPECT_EQ(figure.GetComponent<LodMesh>(), nullptr);
}

} // namespace

// Shadows follow the same low-end switch as the figures' level of detail.
TEST(ShadowQualityTest, FollowsTheMeasuredFrameRateAgainstTheThreshold) {
    using engine::ShadowQuality;
    // Against a threshold of 30, rates above it keep High, 30 down to 16 give Low, and 15, half
    // the threshold, and below give Off. The rows sit on both sides of each limit.
    struct Case {
        float fps;
        ShadowQuality want;
    } cases[] = {{1000, ShadowQuality::High}, {31, ShadowQuality::High}, {30, ShadowQuality::Low},
                 {16, ShadowQuality::Low},    {15, ShadowQuality::Off},  {0, ShadowQuality::Off}};
    // The last argument is the scene's own quality; High leaves room for all three results.
    for (const Case& c : cases)
        EXPECT_EQ(ShadowQualityController::For(c.fps, 30, ShadowQuality::High), c.want) << c.fps;
    // A rate of 20 gives Low when the scene starts from High, so Off here can only come from the
    // scene's own setting.
    EXPECT_EQ(ShadowQualityController::For(20, 30, ShadowQuality::Off), ShadowQuality::Off)
        << "a scene without shadows is never turned up";
}
