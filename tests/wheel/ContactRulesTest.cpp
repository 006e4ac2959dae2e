// The contact rules of the wheel: walls, gaps, trampolines, people, money, the trail and the finish
// platform; each once through the handlers themselves and, where the physics matters, on a track.
#include <cmath>
#include <string>

#include "WheelFixture.h"
#include "game/MoneyEmitter.h"
#include "game/SettingsKeys.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Contact.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Haptics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "wheel/FinishScript.h"

using namespace engine;

namespace {

class ContactRulesTest : public WheelFixture {
protected:
    void Touch(SceneObject& o) {
        Contact c;
        c.other = &o;
        mover().OnContactBegin(c);
    }
    void Leave(SceneObject& o) {
        Contact c;
        c.other = &o;
        mover().OnContactEnd(c);
    }
    // A straight track of start floors from z = -10 to 110.
    void FlatTrack() {
        ClearTrack();
        float z = -10;
        for (int i = 0; i < 12; ++i)
            Lay("start", z);
    }
    void Run(double seconds) {
        const double end = Time::now() + seconds;
        while (Time::now() < end)
            Frames(1);
    }
    static int TrampolineSounds() {
        return AudioListener::PlayCount("tramp1") + AudioListener::PlayCount("tramp2");
    }
};

// The state a wall sets at its first contact, by its height and the ring's size.
TEST_F(ContactRulesTest, WallContactSetsTheClimb) {
    struct Case {
        float scale;
        int members;
        float wallHeight;
        int maxAtContact; // at most m - 1 with m = int(wallHeight) / 2
    };
    for (const Case& c : {Case{10, 6, 9.4f, 3}, Case{3.6f, 3, 3.0f, 0}}) {
        SCOPED_TRACE(c.scale);
        TearDown();
        SetUp();
        Launch();
        ClearAllPeople();
        auto& m = mover();
        RunningRing(c.members);
        m.transform().SetPosition({0, ring().radius, 20});
        m.trail->emitting = true;
        auto& wall = Box("wall", {0, c.scale * 0.5f, 22 + ring().radius}, {12, c.scale, 2});
        auto& other = Box("wall", {4, c.scale * 0.5f, 22 + ring().radius}, {4, c.scale, 2});
        wall.GetComponent<BrickController>()->myFriends.emplace_back(other);

        Touch(wall);
        EXPECT_NEAR(m.wallHeight, c.wallHeight, 1e-5f);
        EXPECT_FLOAT_EQ(m.wallY, c.scale * 0.5f);
        EXPECT_NEAR(mc().yLevel, 0.0f, 1e-5f);
        EXPECT_NEAR(m.wallZ, 20 + ring().radius + 0.5f, 1e-5f);
        EXPECT_EQ(m.moveDir, moveDirection::up);
        EXPECT_TRUE(m.isLossesUp);
        EXPECT_FALSE(m.isRecalculate);
        EXPECT_FALSE(m.trail->emitting);
        EXPECT_LE(m.stackCounter, c.maxAtContact);
        EXPECT_EQ(static_cast<int>(ring().myParticles.size()), c.members - m.stackCounter);
        EXPECT_TRUE(other.GetComponent<BrickController>()->isUsed);

        // Any brick of a taken wall leaves the climb as it is.
        m.stackCounter = 2;
        m.wallHeight = 1;
        Touch(other);
        EXPECT_EQ(m.stackCounter, 2);
        EXPECT_EQ(m.wallHeight, 1.0f);
        EXPECT_FALSE(ring().isFinish);
    }
}

// On the track: the rungs a wall costs and who is left when the ring has cleared it.
TEST_F(ContactRulesTest, ClimbingAWallCostsItsRungs) {
    struct Case {
        float scale;
        int members, rungs;
    };
    for (const Case& c : {Case{10, 6, 5}, Case{3.6f, 3, 2}}) {
        SCOPED_TRACE(c.scale);
        TearDown();
        SetUp();
        Launch();
        FlatTrack();
        auto& m = mover();
        RunningRing(c.members);
        Box("wall", {0, c.scale * 0.5f, 31}, {12, c.scale, 2});
        Press({360, 900});
        int rungsWhenDone = -1;
        bool climbed = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (ActiveSceneName() != "Main") return true; // the run was lost
                if (m.moveDir == moveDirection::up) climbed = true;
                if (climbed && !m.isLossesUp && rungsWhenDone < 0) rungsWhenDone = m.stackCounter;
                return climbed && m.moveDir == moveDirection::forward;
            },
            6));
        ASSERT_EQ(ActiveSceneName(), "Main");
        EXPECT_EQ(rungsWhenDone, c.rungs);
        EXPECT_EQ(m.stackCounter, c.rungs);
        EXPECT_EQ(ring().myParticles.size(), static_cast<size_t>(c.members - c.rungs));
        Seconds(1);
        EXPECT_TRUE(mc().isGame);
        EXPECT_GT(m.transform().position().z, 33.0f);
        EXPECT_FALSE(ring().isCalledOtherPopup);
    }
}

// A person and its companions join in one trigger, with one sound and one pulse (when allowed).
TEST_F(ContactRulesTest, APersonJoinsWithItsCompanions) {
    struct Case {
        int audio, vibro;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.audio);
        TearDown();
        SetUp();
        Settings::SetInt(keys::kAudio, c.audio);
        Settings::SetInt(keys::kVibro, c.vibro);
        Launch();
        FlatTrack();
        auto& root = SceneObject::Create("Tower");
        content::AddPeople(root, {0, 12, 3}, 0);
        ASSERT_EQ(root.transform.childCount(), 3);
        SceneObject* base = &root.transform.GetChild(0)->object();
        ASSERT_EQ(person(base).myChild.size(), 2u);
        const size_t before = ring().myParticles.size();
        const int pulses = Haptics::rigidCount();
        Press({360, 900});
        ASSERT_TRUE(RunUntil([&] { return ring().myParticles.size() > before; }, 2));
        EXPECT_EQ(ring().myParticles.size(), before + 3);
        EXPECT_FALSE(ring().isFirst);
        EXPECT_EQ(ring().myParticles[before].get(), base);
        EXPECT_EQ(ring().myParticles[before + 1], person(base).myChild[0]);
        EXPECT_EQ(ring().myParticles[before + 2], person(base).myChild[1]);
        for (size_t i = before; i < before + 3; ++i) {
            EXPECT_TRUE(person(ring().myParticles[i].get()).isInCollection);
            EXPECT_FALSE(ring().myParticles[i]->GetComponent<Collider>()->IsEnabled());
        }
        EXPECT_EQ(Haptics::rigidCount() - pulses, c.vibro);
        EXPECT_EQ(AudioListener::PlayCount("part"), c.audio);
    }
}

// Money is counted on the label; the stored money waits for the end of the run.
TEST_F(ContactRulesTest, TenPickupsCountOnTheLabelOnly) {
    Settings::SetInt(keys::kMoney, 250);
    Launch();
    FlatTrack();
    auto& m = mover();
    EXPECT_EQ(m.txtMoney->text, "250");
    auto& row = SceneObject::Create("Coins");
    content::AddMoney(row, {0, 10, 10, 2, 0}, 0);
    Press({360, 900});
    std::vector<std::string> shown;
    RunUntil(
        [&] {
            if (shown.empty() || shown.back() != m.txtMoney->text) shown.push_back(m.txtMoney->text);
            return m.moneyLevelIncome >= 10;
        },
        3);
    const std::vector<std::string> expected = {"250", "251", "252", "253", "254", "255",
                                               "256", "257", "258", "259", "260"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(m.initMoney, 250);
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 250);
    EXPECT_EQ(AudioListener::PlayCount("coin"), 10);
    for (Transform* t : row.transform.children())
        EXPECT_FALSE(t->object().IsActiveSelf());
}

// Once the run is over (here a loss), the wheel rolls on, but nothing more joins or is counted: the
// label keeps the money that the loss paid.
TEST_F(ContactRulesTest, NothingIsPickedUpAfterTheRunHasEnded) {
    Settings::SetInt(keys::kMoney, 100);
    Launch();
    FlatTrack();
    auto& m = mover();
    Press({360, 900});
    Seconds(0.3);
    m.moneyLevelIncome = 5;
    ring().SetLose();
    ASSERT_FALSE(mc().isGame);
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 105);
    const std::string label = m.txtMoney->text;
    const float z = m.transform().position().z;
    auto& ahead = SceneObject::Create("Ahead");
    content::AddMoney(ahead, {0, z + 3, 5, 1, 0}, 0);
    content::AddPeople(ahead, {0, z + 6, 2}, 0);
    const size_t members = ring().myParticles.size();
    Seconds(0.8);
    ASSERT_GT(m.transform().position().z, z + 9) << "the wheel did not roll over what lies ahead";
    EXPECT_EQ(m.moneyLevelIncome, 5);
    EXPECT_EQ(m.txtMoney->text, label);
    EXPECT_EQ(ring().myParticles.size(), members);
    EXPECT_EQ(AudioListener::PlayCount("coin"), 0);
    for (Transform* t : ahead.transform.children())
        EXPECT_TRUE(t->object().IsActiveSelf());
    EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 105);
}

// The trail runs on the floor (once the controller lets it) and stops on anything else.
TEST_F(ContactRulesTest, TrailFollowsTheFloor) {
    Launch();
    auto& floor = Box("floor", {0, -50, 0}, {1, 1, 1});
    auto& pad = Box("trampoline", {0, -60, 0}, {1, 1, 1});
    struct Case {
        SceneObject* other;
        bool trailActive, before, after;
    };
    for (const Case& c : {Case{&floor, true, false, true}, Case{&floor, false, false, false},
                          Case{&floor, false, true, true}, Case{&pad, true, true, false}}) {
        SCOPED_TRACE(c.other->tag + (c.trailActive ? " active" : " inactive"));
        mc().isTrailActive = c.trailActive;
        mover().trail->emitting = c.before;
        Touch(*c.other);
        EXPECT_EQ(mover().trail->emitting, c.after);
    }
}

// The finish platform ends the run and stores its result, but only while the run lasts.
TEST_F(ContactRulesTest, FinishPlatform) {
    struct Case {
        bool isGame;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.isGame);
        TearDown();
        SetUp();
        Launch();
        auto& m = mover();
        auto& platform = Box("FinishWin", {0, -50, 0}, {10, 1, 10});
        mc().isGame = c.isGame;
        ring().finishCounter = 15;
        m.moneyLevelIncome = 40;
        m.linearSpeed = 17;
        m.trail->emitting = true;
        Touch(platform);
        EXPECT_FALSE(mc().isGame);
        EXPECT_FALSE(m.trail->emitting); // the trail rule holds either way
        auto* chest = SceneObject::FindFirst<MoneyEmitter>();
        ASSERT_NE(chest, nullptr);
        if (c.isGame) {
            EXPECT_FLOAT_EQ(Settings::GetFloat(keys::kIncome, 0), 61.0f);
            EXPECT_FLOAT_EQ(Settings::GetFloat(keys::kMoneyMultiplier, 0), 2.5f);
            EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 0);
            EXPECT_EQ(m.linearSpeed, 0.0f);
            EXPECT_FALSE(m.isRecalculate);
            EXPECT_EQ(chest->myAnim->state(), "open");
            EXPECT_EQ(AudioListener::PlayCount("superWin"), 1);
        } else {
            EXPECT_FALSE(Settings::HasKey(keys::kIncome));
            EXPECT_FALSE(Settings::HasKey(keys::kMoneyMultiplier));
            EXPECT_EQ(m.linearSpeed, 17.0f);
            EXPECT_TRUE(m.isRecalculate);
            EXPECT_NE(chest->myAnim->state(), "open");
            EXPECT_EQ(AudioListener::PlayCount("superWin"), 0);
        }
    }
}

// A gap piece of forward scale 20.1 whose centre lies 8 ahead: 18 to its far edge, 9 planks.
TEST_F(ContactRulesTest, GapAheadIsBridgedByItsPlanks) {
    Launch();
    ClearAllPeople();
    auto& m = mover();
    RunningRing(12);
    Press({360, 900});
    HoldWheel(); // the ring keeps spinning at the running speed; the wheel stays over the gap
    Frames(1);
    const Vec3 w = m.transform().position();
    auto& gap = Box("fall", {0, -60, w.z + 8}, {12, 1, 20.1f});
    Touch(gap);
    EXPECT_NEAR(m.wallHeight, 18.0f, 1e-4f);
    EXPECT_FLOAT_EQ(m.wallY, w.z + 8);
    EXPECT_FLOAT_EQ(mc().yLevel, w.z);
    EXPECT_TRUE(m.isForwardExit);
    EXPECT_TRUE(m.isLossesForward);
    EXPECT_FALSE(m.isRecalculate);
    EXPECT_EQ(m.moveDir, moveDirection::forward);
    EXPECT_FALSE(m.isFinishMode);
    EXPECT_TRUE(gap.GetComponent<BrickController>()->isUsed);

    ASSERT_TRUE(RunUntil([&] { return !m.isLossesForward; }, 10));
    EXPECT_EQ(m.stackCounter, 9);
    EXPECT_EQ(ring().myParticles.size(), 3u);
    EXPECT_TRUE(m.isRecalculate);
    EXPECT_FALSE(m.isForwardExit);
    // Nobody else lies down on a finished bridge.
    Seconds(0.5);
    EXPECT_EQ(ring().myParticles.size(), 3u);
}

// A finish-area gap freezes steering while the wheel is on it, taken or not.
TEST_F(ContactRulesTest, FinishAreaGapFreezesSteeringUntilLeft) {
    Launch();
    auto& m = mover();
    auto& gap = Box("fall", {0, -60, 10}, {12, 1, 4});
    gap.GetComponent<BrickController>()->isFinishMode = true;
    gap.GetComponent<BrickController>()->isUsed = true;
    Touch(gap);
    EXPECT_TRUE(m.isFinishMode);
    EXPECT_FALSE(m.isLossesForward); // a used piece starts no bridge
    Leave(gap);
    EXPECT_FALSE(m.isFinishMode);
}

// A wide ring meets a wall while its wheel is still short of a gap's edge, the two contacts a step
// apart in either order (before a finish staircase: the finish area's gap). The climb wins: the
// obstacle state is the wall's, nobody is laid into the gap, and the wheel rises over the wall. Were
// the gap taken after the wall, the wheel would run in place against a wall already taken.
TEST_F(ContactRulesTest, AWallAndAGapMetTogetherMakeAClimb) {
    for (bool wallFirst : {true, false}) {
        SCOPED_TRACE(wallFirst ? "wall first" : "gap first");
        TearDown();
        SetUp();
        Launch();
        ClearAllPeople();
        auto& m = mover();
        RunningRing(12);
        Press({360, 900});
        const float r = ring().radius;
        m.transform().SetPosition({0, r, 20});
        auto& wall = Box("wall", {0, 5, 22 + r}, {12, 10, 2});
        auto& gap = Box("fall", {0, -0.5f, 23}, {12, 1, 4});
        gap.GetComponent<BrickController>()->isFinishMode = true;
        if (wallFirst) {
            Touch(wall);
            Touch(gap);
        } else {
            Touch(gap);
            Touch(wall);
        }
        EXPECT_EQ(m.moveDir, moveDirection::up);
        EXPECT_TRUE(m.isLossesUp);
        EXPECT_FALSE(m.isLossesForward);
        EXPECT_FALSE(m.isForwardExit);
        EXPECT_NEAR(m.wallHeight, 9.4f, 1e-5f);
        EXPECT_FLOAT_EQ(m.wallY, 5.0f);
        EXPECT_NEAR(mc().yLevel, 0.0f, 1e-5f);
        EXPECT_TRUE(m.isFinishMode); // it does touch a finish-area gap
        if (wallFirst) {
            EXPECT_FALSE(gap.GetComponent<BrickController>()->isUsed);
        }

        const size_t before = ring().myParticles.size() + static_cast<size_t>(m.stackCounter);
        ASSERT_TRUE(RunUntil([&] { return m.moveDir == moveDirection::forward; }, 3));
        EXPECT_GT(m.transform().position().y, r + 10);
        EXPECT_EQ(m.stackCounter, 5);
        EXPECT_EQ(ring().myParticles.size(), before - 5);
        EXPECT_TRUE(mc().isGame);
    }
}

// A lone member meets a wall that does not lose the level at once (the finish staircase, or any wall
// at the end of the level). It runs at the ring's centre, a hair off it as the transforms round, so
// no turn of the ring brings it to the front: it is dropped, and the run ends, a win on the staircase
// and a loss elsewhere, instead of the wheel running in place against the wall.
TEST_F(ContactRulesTest, ALoneMemberAtAWallEndsTheRun) {
    for (bool staircase : {true, false}) {
        SCOPED_TRACE(staircase ? "staircase" : "wall at the end");
        TearDown();
        SetUp();
        Launch();
        ClearAllPeople();
        auto& m = mover();
        SceneObject* lone = RunningRing(1)[0];
        Press({360, 900});
        lone->transform.SetLocalPosition({0, 1e-4f, 0});
        const Vec3 w = m.transform().position();
        SceneObject* wall = nullptr;
        if (staircase) {
            wall = Spawn(Templates::Get("Finish"), nullptr, {0, 15, w.z + 3});
        } else {
            m.mpGen->currentLevelDistance = static_cast<int>(m.mpGen->targetLevelDistance);
            wall = &Box("wall", {0, 5, w.z + 3}, {12, 10, 2});
        }
        Touch(*wall);
        EXPECT_TRUE(ring().myParticles.empty());
        EXPECT_EQ(lone->transform.parent(), nullptr);
        EXPECT_TRUE(ring().isCalledOtherPopup);
        EXPECT_EQ(ring().finishCounter, staircase ? 1 : 0);
        ASSERT_TRUE(RunUntil([&] { return ActiveSceneName() != "Main"; }, 3));
        EXPECT_EQ(ActiveSceneName(), staircase ? "Win" : "Lose");
    }
}

// The trampoline: its sound only with "audio" 1, the bouncy material while on it, an impulse of 50.
TEST_F(ContactRulesTest, TrampolineThrowsTheWheel) {
    for (int audio : {1, 0}) {
        SCOPED_TRACE(audio);
        TearDown();
        SetUp();
        Settings::SetInt(keys::kAudio, audio);
        Launch();
        auto& m = mover();
        auto own = m.myCollider->material();
        ASSERT_TRUE(own);
        EXPECT_EQ(own->friction, 0.0f);
        auto& pad = Box("trampoline", {0, -60, 0}, {4, 0.5f, 3});
        m.myRb->SetUseGravity(false);
        m.myRb->SetVelocity({0, 0, 0});
        Touch(pad);
        EXPECT_EQ(m.myCollider->material(), m.myMaterial);
        EXPECT_EQ(TrampolineSounds(), audio);
        PhysicsWorld::Get().Step(0.02f);
        EXPECT_NEAR(m.myRb->velocity().y, 50.0f / m.myRb->mass(), 1e-3f);
        Leave(pad);
        EXPECT_EQ(m.myCollider->material(), own);
    }
}

// The wheel's weight makes the trampolines of the jump pieces throw it over their obstacles, small
// ring or big.
TEST_F(ContactRulesTest, TrampolinesClearTheirObstacles) {
    struct Case {
        const char* piece;
        int members;
    };
    for (const Case& c :
         {Case{"jump-wall", 1}, Case{"jump-wall", 9}, Case{"jump-gap", 1}, Case{"jump-gap", 9}}) {
        SCOPED_TRACE(std::string(c.piece) + " " + std::to_string(c.members));
        TearDown();
        SetUp();
        Launch();
        ClearTrack();
        float z = -10;
        Lay("start", z);
        Lay("start", z);
        const float pieceStart = z;
        Lay(c.piece, z);
        const float pieceEnd = z;
        for (int i = 0; i < 8; ++i)
            Lay("start", z);
        auto& m = mover();
        if (c.members > 1) RunningRing(c.members);
        Press({360, 900});
        bool obstacle = false, airborne = false;
        float highest = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (ActiveSceneName() != "Main") return true; // the run was lost
                obstacle = obstacle || m.moveDir == moveDirection::up || m.isLossesForward || m.isLossesUp;
                const Vec3 p = m.transform().position();
                if (p.z > pieceStart && p.z < pieceEnd + 10) highest = std::max(highest, p.y);
                airborne = airborne || p.y > ring().radius + 4;
                return p.z > pieceEnd + 40;
            },
            10));
        ASSERT_EQ(ActiveSceneName(), "Main");
        EXPECT_FALSE(obstacle);
        EXPECT_TRUE(airborne);
        EXPECT_LT(highest, 20.0f); // an arc, not a launch out of sight
        EXPECT_EQ(static_cast<int>(ring().myParticles.size()), c.members);
        EXPECT_TRUE(mc().isGame);
        EXPECT_NEAR(m.transform().position().y, ring().radius, 0.3f); // back on the track
    }
}

// The wheel slides at exactly the running speed.
TEST_F(ContactRulesTest, RunsAtExactlyTheRunningSpeed) {
    Launch();
    FlatTrack();
    Press({360, 900});
    Seconds(1);
    const float z0 = mover().transform().position().z;
    Seconds(1);
    EXPECT_NEAR(mover().transform().position().z - z0, 17.0f, 0.02f);
    EXPECT_NEAR(mover().myRb->velocity().z, 17.0f, 1e-4f);
}

} // namespace
