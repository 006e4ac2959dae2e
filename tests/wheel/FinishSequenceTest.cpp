// The finish: the staircase's blocks, the celebration, and the two result reports with what they store.
#include <algorithm>
#include <string>

#include "WheelFixture.h"
#include "game/FadeController.h"
#include "game/SettingsKeys.h"
#include "platform/audio/Audio.h"
#include "platform/render/data/Render.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "wheel/CameraMover.h"
#include "wheel/FinishScript.h"

using namespace engine;

namespace {

class FinishSequenceTest : public WheelFixture {
protected:
    // The level's staircase (the finish template) cut down to a height of 18.6, so that it takes 9
    // members (2 x 9 >= 18.0), its front face at z = 39; a landing on its top and a finish platform.
    FinishScript& ShortFinish() {
        ClearTrack();
        float z = -10;
        for (int i = 0; i < 5; ++i)
            Lay("start", z);
        SceneObject* stairs = Spawn(Templates::Get("Finish"), nullptr, {0, 9.3f, 40});
        stairs->transform.SetLocalScale({14, 18.6f, 2});
        Box("floor", {0, 17.6f, 44}, {16, 2, 6});
        platform_ = &Box("FinishWin", {0, 17.6f, 60}, {20, 2, 26});
        return *stairs->GetComponent<FinishScript>();
    }
    static bool Lit(FinishScript& f, int i) {
        return f.myObjects[i]->GetComponent<MeshRenderer>()->material == f.colors[i] &&
               f.txtsMultiplier[i]->color == f.whiteColor;
    }
    FadeController& Fade() { return Get<FadeController>(); }
    SceneObject* platform_ = nullptr;
};

// The shipped finish area before the staircase. Its gap is bridged in finish mode: the ring keeps its
// layout while members lie down, and once the bridge is done steering stands still until the wheel is
// across. The last member lost there loses the level with no block lit; with members to spare the
// rest climb the staircase.
TEST_F(FinishSequenceTest, FinishAreaGapBeforeTheStaircase) {
    for (int members : {1, 5}) {
        SCOPED_TRACE(members);
        TearDown();
        SetUp();
        Launch();
        ClearTrack();
        float z = -10;
        for (int i = 0; i < 3; ++i)
            Lay("start", z);
        Spawn(Templates::Get("FinishArea"), nullptr, {0, 0, z + content::kFinishAreaLength / 2});
        const float stairsZ = z + content::kFinishAreaLength;
        FinishScript& finish =
            *Spawn(Templates::Get("Finish"), nullptr, {0, 15, stairsZ})->GetComponent<FinishScript>();
        Spawn(Templates::Get("TopFinish"), nullptr, {0, 30 - 1.1f, stairsZ + 5});
        RunningRing(members);
        auto& m = mover();
        Press({360, 900});

        bool finishMode = false, frozen = false, radiusKept = true;
        float radius = -1;
        int planks = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (m.isFinishMode) {
                    finishMode = true;
                    if (radius < 0) radius = ring().radius;
                    planks = std::max(planks, m.stackCounter);
                    if (m.isLossesForward && ring().radius != radius) radiusKept = false;
                    if (!m.isLossesForward) {
                        // The player drags, but the target stands still.
                        const float target = m.lastTargetPos;
                        m.lastDeltaPos = 0.5f;
                        Frames(1);
                        frozen = m.lastTargetPos == target;
                    }
                }
                return ring().isFinish || ring().isCalledOtherPopup;
            },
            4));
        EXPECT_TRUE(finishMode);
        EXPECT_TRUE(radiusKept);
        EXPECT_EQ(planks, members > 1 ? 2 : 1);
        if (members == 1) {
            EXPECT_TRUE(ring().isCalledOtherPopup);
            EXPECT_FALSE(ring().isFinish);
            EXPECT_EQ(ring().finishCounter, 0);
            for (int i = 0; i < content::kFinishBlocks; ++i)
                EXPECT_FALSE(Lit(finish, i));
            EXPECT_TRUE(Settings::HasKey(keys::kLastProgress));
            ASSERT_TRUE(RunUntil([&] { return ActiveSceneName() == "Lose"; }, 4));
        } else {
            EXPECT_TRUE(frozen);
            EXPECT_FALSE(ring().isCalledOtherPopup);
            ASSERT_TRUE(RunUntil([&] { return ring().isCalledOtherPopup; }, 4));
            EXPECT_EQ(ring().finishCounter, 3);
            EXPECT_TRUE(Lit(finish, 2));
        }
    }
}

// Members at the foot of a staircase that needs 9: each one spent lights the next block; too few
// win with the blocks they lit, more than enough celebrate on the platform.
TEST_F(FinishSequenceTest, StaircaseSpendsMembersAndCelebratesTheRest) {
    struct Case {
        int members, spent, celebrating;
        float multiplier, income; // with 30 money picked up
    };
    for (const Case& c : {Case{7, 7, 0, 1.7f, 51.0f}, Case{20, 9, 11, 1.9f, 57.0f}}) {
        SCOPED_TRACE(c.members);
        TearDown();
        SetUp();
        Launch();
        FinishScript& finish = ShortFinish();
        RunningRing(c.members);
        ASSERT_EQ(ring().winPositions.size(), 8u);
        const Vec3 anchor = platform_->transform.position();
        const Ref<CameraMover> camera = SceneObject::FindFirst<CameraMover>();
        mover().moneyLevelIncome = 30;
        Press({360, 900});

        std::vector<Ref<SceneObject>> last; // the ring's members as they were when it last held any
        bool celebrated = false, litAtReport = false;
        int spentAtReport = -1;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (ActiveSceneName() != "Main") return true;
                auto& r = ring();
                if (!r.myParticles.empty()) last = r.myParticles;
                if (r.myParticles.empty() && !r.isCalledOtherPopup && r.isFinish && !celebrated) {
                    celebrated = true;
                    for (size_t i = 0; i < last.size(); ++i) {
                        SCOPED_TRACE(i);
                        auto& p = person(last[i].get());
                        EXPECT_TRUE(p.isFinish);
                        EXPECT_TRUE(p.myDownPose->IsActiveSelf());
                        EXPECT_FALSE(p.myUpPose->IsActiveSelf());
                        const Vec3 want = anchor + r.winPositions[std::min<size_t>(i, 7)];
                        EXPECT_LT(glm::length(p.targetPosition - want), 1e-4f);
                        const auto& triggers = p.animController->triggers();
                        EXPECT_NE(std::find(triggers.begin(), triggers.end(), "win_1"), triggers.end());
                        EXPECT_EQ(triggers.back(), "dance");
                        EXPECT_EQ(last[i]->transform.parent(), i == 0 ? nullptr : &r.transform());
                    }
                    EXPECT_EQ(camera->finishMultiplier, 5.0f);
                    EXPECT_EQ(camera->playerOffset, 30.0f);
                }
                if (r.isCalledOtherPopup && spentAtReport < 0) {
                    spentAtReport = r.finishCounter;
                    litAtReport = true;
                    for (int i = 0; i < 15; ++i)
                        litAtReport = litAtReport && Lit(finish, i) == (i < c.spent);
                }
                return false;
            },
            15));
        EXPECT_EQ(ActiveSceneName(), "Win");
        EXPECT_EQ(spentAtReport, c.spent);
        EXPECT_TRUE(litAtReport);
        EXPECT_EQ(celebrated, c.celebrating > 0);
        if (c.celebrating > 0) {
            EXPECT_EQ(static_cast<int>(last.size()), c.celebrating);
        }
        EXPECT_EQ(AudioListener::PlayCount("finishStack"), c.spent);
        EXPECT_EQ(AudioListener::PlayCount("basicFinish"), c.celebrating ? 0 : 1);
        EXPECT_NEAR(Settings::GetFloat(keys::kMoneyMultiplier, 0), c.multiplier, 1e-5f);
        EXPECT_NEAR(Settings::GetFloat(keys::kIncome, 0), c.income, 1e-4f);
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 0); // the win screen pays
    }
}

TEST_F(FinishSequenceTest, WinReport) {
    struct Case {
        int spent, picked;
        float income, multiplier;
    };
    for (const Case& c : {Case{4, 0, 1.4f, 1.4f}, Case{7, 30, 51.0f, 1.7f}, Case{15, 40, 100.0f, 2.5f},
                          Case{16, 10, 26.0f, 2.6f}}) {
        SCOPED_TRACE(c.spent);
        TearDown();
        SetUp();
        Launch();
        mc().isGame = true;
        ring().finishCounter = c.spent;
        mover().moneyLevelIncome = c.picked;
        ring().SetWin();
        EXPECT_NEAR(Settings::GetFloat(keys::kIncome, 0), c.income, 1e-4f);
        EXPECT_NEAR(Settings::GetFloat(keys::kMoneyMultiplier, 0), c.multiplier, 1e-6f);
        EXPECT_EQ(mover().moneyLevelIncome, std::max(c.picked, 1));
        EXPECT_FALSE(mc().isGame);
        EXPECT_TRUE(Fade().isTransition);
        EXPECT_EQ(Fade().nextSceneName, "Win");
        // Only the first report of the scene counts.
        ring().finishCounter = 0;
        ring().SetWin();
        ring().SetLose();
        EXPECT_NEAR(Settings::GetFloat(keys::kMoneyMultiplier, 0), c.multiplier, 1e-6f);
        EXPECT_FALSE(Settings::HasKey(keys::kLastProgress));
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 0);
    }
}

TEST_F(FinishSequenceTest, LoseReport) {
    struct Case {
        float length, z, progress;
    };
    // A level without a length (no builder, bad data) shows no progress rather than a division by 0.
    for (const Case& c : {Case{500, 250, 0.5f}, Case{500, 125, 0.25f}, Case{0, 250, 0.0f}}) {
        SCOPED_TRACE(c.length);
        TearDown();
        SetUp();
        Settings::SetInt(keys::kMoney, 300);
        Settings::SetInt(keys::kLevel, 4);
        Launch();
        Analytics::Initialize();
        mc().isGame = true;
        mover().moneyLevelIncome = 12;
        ring().mapGen->targetLevelDistance = c.length;
        mover().transform().SetPosition({0, 1.15f, c.z});
        ring().SetLose();
        EXPECT_EQ(Settings::GetInt(keys::kIncome, -1), 12);
        EXPECT_EQ(Settings::GetFloat(keys::kIncome, -1), 12.0f); // stored as an int, read as a float
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 312);
        EXPECT_NEAR(Settings::GetFloat(keys::kLastProgress, -1), c.progress, 1e-6f);
        EXPECT_FALSE(mc().isGame);
        int earned = 0;
        for (const auto& e : Analytics::Events()) {
            if (e["kind"] != "resource") continue;
            ++earned;
            EXPECT_EQ(e["flow"], "source");
            EXPECT_EQ(e["currency"], "Coins");
            EXPECT_EQ(e["amount"], 12);
            EXPECT_EQ(e["item_type"], "LoseLevel");
            EXPECT_EQ(e["item_id"], "level_lose_0005");
        }
        EXPECT_EQ(earned, 1);
        // The fade to "Lose" starts a second later; a second report changes nothing.
        ring().SetLose();
        ring().SetWin();
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 312);
        Seconds(0.9);
        EXPECT_FALSE(Fade().isTransition);
        Seconds(0.2);
        EXPECT_TRUE(Fade().isTransition);
        EXPECT_EQ(Fade().nextSceneName, "Lose");
        ASSERT_TRUE(RunUntil([&] { return ActiveSceneName() == "Lose"; }, 2));
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 312);
    }
}

// The last member lying down in a finish-area gap: a loss before the staircase, a win on it.
TEST_F(FinishSequenceTest, LastMemberLostInAFinishAreaGap) {
    for (bool onStaircase : {false, true}) {
        SCOPED_TRACE(onStaircase);
        TearDown();
        SetUp();
        Launch();
        auto& finish = *SceneObject::FindFirst<FinishScript>();
        auto members = Rebuild(1, false);
        auto& m = mover();
        mc().isGame = true;
        ring().isFinish = onStaircase;
        m.isFinishMode = true;
        m.isLossesForward = true;
        m.wallHeight = 10;
        m.stackCounter = 0;
        person(members[0]).SetPositionForward();
        EXPECT_TRUE(ring().isCalledOtherPopup);
        EXPECT_EQ(ring().finishCounter, onStaircase ? 1 : 0);
        EXPECT_EQ(Lit(finish, 0), onStaircase);
        ASSERT_TRUE(RunUntil([&] { return ActiveSceneName() != "Main"; }, 3));
        EXPECT_EQ(ActiveSceneName(), onStaircase ? "Win" : "Lose");
    }
}

} // namespace
