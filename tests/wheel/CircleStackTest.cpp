// The ring: radius rule, start formation, ring layout, the one-member rules, joining and leaving,
// and the members that step onto a wall.
#include <cmath>

#include "WheelFixture.h"
#include "game/SettingsKeys.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Collider.h"
#include "platform/storage/Settings.h"

using namespace engine;

namespace {

class CircleStackTest : public WheelFixture {};

bool SameRotation(const Quat& a, const Quat& b) {
    return std::abs(glm::dot(a, b)) > 0.99999f;
}

TEST_F(CircleStackTest, RadiusForTheMemberCount) {
    Launch();
    struct Case {
        int n;
        float radius;
    };
    // The circumradius of a regular n-gon of side 2 (with 3.14 for pi), less 0.05.
    for (const Case& c :
         {Case{1, 1.15f}, Case{2, 0.95f}, Case{3, 1.10505f}, Case{4, 1.36478f}, Case{20, 6.34567f}}) {
        SCOPED_TRACE(c.n);
        Rebuild(c.n, false);
        EXPECT_NEAR(ring().targetRadius, c.radius, 1e-4);
    }
    // In the start formation every count gives the single-member radius.
    Rebuild(4, true);
    EXPECT_FLOAT_EQ(ring().targetRadius, 1.15f);
}

TEST_F(CircleStackTest, ColliderScaleFollowsTheRadiusOfTheLastFrame) {
    Launch();
    Rebuild(3, false);
    auto& colliderObject = mover().myCollider->object();
    ring().radius = 3.0f; // the value the last frame took over
    ring().CalculateRadius();
    EXPECT_EQ(colliderObject.transform.localScale(), Vec3(2, 3.25f, 3.25f));
    Frames(1);
    EXPECT_FLOAT_EQ(ring().radius, ring().targetRadius);
    Rebuild(1, false);
    ring().radius = 1.15f;
    ring().CalculateRadius();
    EXPECT_EQ(colliderObject.transform.localScale(), Vec3(2, 1.15f, 1.15f));
    Frames(1);
    EXPECT_NEAR(mover().myCollider->worldDims().radius, 1.15f, 1e-3); // the cylinder's radius is 1
}

TEST_F(CircleStackTest, StartFormationWithSixMembers) {
    Settings::SetInt(keys::kUpUnitsLevel, 5);
    Launch();
    auto& r = ring();
    ASSERT_EQ(r.myParticles.size(), 6u);
    const Vec3 places[] = {{0, 0, 0}, {0.75f, 0, 0}, {-0.75f, 0, 0}, {0, 0, 1.5f}, {0, 0, -1.5f}, {0, 0, 3}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        SceneObject* m = r.myParticles[i].get();
        EXPECT_LT(glm::length(m->transform.localPosition() - places[i]), 1e-5f);
        EXPECT_TRUE(person(m).myDownPose->IsActiveSelf());
        EXPECT_FALSE(person(m).myUpPose->IsActiveSelf());
        EXPECT_EQ(person(m).animController->state(), "idle");
        EXPECT_EQ(&m->transform.parent()->object(), &r.object());
    }
    EXPECT_FLOAT_EQ(r.targetRadius, 1.15f);
    EXPECT_FLOAT_EQ(r.radius, 1.15f);
}

TEST_F(CircleStackTest, RingLayoutOfFourAndOfTwo) {
    Launch();
    struct Case {
        int n;
        float spine;   // spine bone pitch: 360 / (2n) in whole degrees, + 10
        float further; // the extra turn: 90 - q / 2
    };
    for (const Case& c : {Case{4, 55, 68}, Case{2, 100, 45}}) {
        SCOPED_TRACE(c.n);
        auto members = Rebuild(c.n, false);
        ring().radius = 1.35f;
        ring().UpdateParticlePositions();
        for (int i = 0; i < c.n; ++i) {
            SCOPED_TRACE(i);
            auto& p = person(members[i]);
            const float theta = static_cast<float>(i) * 6.28f / static_cast<float>(c.n);
            const Vec3 expected{0, 1.0f * std::cos(theta), 1.0f * std::sin(theta)};
            EXPECT_LT(glm::length(members[i]->transform.localPosition() - expected), 1e-5f);
            const float pitch = static_cast<float>(i) * 360.0f / static_cast<float>(c.n) + 15.0f + c.further;
            EXPECT_TRUE(SameRotation(members[i]->transform.localRotation(), AngleAxis(pitch, {1, 0, 0})));
            EXPECT_EQ(p.myMiddle->transform.localEulerAngles(), Vec3(c.spine, 0, 0));
            EXPECT_TRUE(p.myUpPose->IsActiveSelf());
            EXPECT_FALSE(p.myDownPose->IsActiveSelf());
        }
        if (c.n == 4) {
            // 3.14 falls short of pi: the bottom member sits a little ahead of the ring's lowest point.
            const Vec3 bottom = members[2]->transform.localPosition();
            EXPECT_NEAR(bottom.y, -1.0f, 1e-5f);
            EXPECT_GT(bottom.z, 0.0f);
        }
    }
}

TEST_F(CircleStackTest, DestroyedMemberTakesNoSlot) {
    Launch();
    auto members = Rebuild(4, false);
    SceneObject::DestroyNow(*members[1]);
    ring().radius = 1.35f;
    ring().UpdateParticlePositions();
    // n stays the list's length (4); the survivors take slots 0, 1, 2.
    for (int slot = 0; slot < 3; ++slot) {
        SceneObject* m = members[slot == 0 ? 0 : slot + 1];
        const float theta = static_cast<float>(slot) * 6.28f / 4.0f;
        EXPECT_LT(glm::length(m->transform.localPosition() - Vec3(0, std::cos(theta), std::sin(theta))),
                  1e-5f);
    }
}

TEST_F(CircleStackTest, SingleMovingMemberIsPutIntoItsRunningPoseAtEveryCheck) {
    Launch();
    auto one = Rebuild(1, false);
    auto& only = person(one[0]);
    mover().isRecalculate = true;
    Seconds(0.5);
    EXPECT_EQ(one[0]->transform.localPosition(), Vec3(0)); // upright at the ring's centre
    EXPECT_TRUE(only.myDownPose->IsActiveSelf());
    EXPECT_NE(only.animController->state(), "on"); // standing still: no running pose
    const auto before = only.animController->triggers().size();
    for (int i = 0; i < 60; ++i) {
        mover().myRb->SetVelocity({0, 0, 5}); // moving forward faster than 1
        Frames(1);
    }
    // About ten checks in the second, each "on" at once and again 0.15 s later.
    EXPECT_GE(only.animController->triggers().size() - before, 18u);
    EXPECT_EQ(only.animController->state(), "on");
}

TEST_F(CircleStackTest, LastMemberOnAWallEndsTheRun) {
    struct Case {
        bool finish;
        const char* scene;
    };
    for (const Case& c : {Case{false, "Lose"}, Case{true, "Win"}}) {
        SCOPED_TRACE(c.scene);
        TearDown();
        SetUp();
        Launch();
        Tap({360, 640});
        auto& r = ring();
        SceneObject* member = Rebuild(1, false)[0];
        const float y = member->transform.position().y;
        r.isFinish = c.finish;
        mover().isLossesUp = true;
        r.UpdateParticlePositions();
        EXPECT_TRUE(r.myParticles.empty());
        EXPECT_EQ(member->transform.parent(), nullptr);
        EXPECT_NEAR(member->transform.position().y, y + 2.0f, 1e-3f);
        EXPECT_EQ(person(member).animController->state(), "climb");
        EXPECT_FALSE(mc().isGame);
        EXPECT_EQ(mover().linearSpeed, 0.0f);
        EXPECT_TRUE(r.isCalledOtherPopup);
        EXPECT_TRUE(RunUntil([&] { return ActiveSceneName() == c.scene; }, 3));
    }
}

TEST_F(CircleStackTest, JoiningAndLeaving) {
    Launch();
    Rebuild(2, false);
    auto& r = ring();
    SceneObject* stranger = Spawn(content::MemberTemplate(), nullptr, Vec3(0, 1.15f, 20));
    Frames(1);
    auto& p = person(stranger);
    EXPECT_FALSE(p.isInCollection);
    EXPECT_TRUE(stranger->GetComponent<Collider>()->IsEnabled());
    const Vec3 world = stranger->transform.position();
    r.radius = 1.35f;
    r.AddMeOnCircle(*stranger);
    EXPECT_TRUE(mover().isRecalculate);
    EXPECT_EQ(&stranger->transform.parent()->object(), &r.object());
    EXPECT_FALSE(stranger->GetComponent<Collider>()->IsEnabled());
    EXPECT_TRUE(p.isInCollection);
    EXPECT_TRUE(p.myUpPose->IsActiveSelf());
    EXPECT_NE(stranger->transform.position(), world); // laid out as the third member
    r.AddMeOnCircle(*stranger);
    EXPECT_EQ(r.myParticles.size(), 3u); // a member is listed once

    // Removing plays the member's own sound; on the staircase it also counts a spent member.
    AudioListener::ClearPlays();
    r.isFinish = true;
    r.RemoveMeFromCircle(*stranger);
    EXPECT_EQ(r.myParticles.size(), 2u);
    EXPECT_EQ(AudioListener::PlayCount("person"), 1);
    EXPECT_EQ(AudioListener::PlayCount("finishStack"), 1);
    EXPECT_EQ(r.finishCounter, 1);
    // An object that is not in the list still counts.
    r.RemoveMeFromCircle(*stranger);
    EXPECT_EQ(r.finishCounter, 2);
    EXPECT_EQ(r.myParticles.size(), 2u);
}

TEST_F(CircleStackTest, FrontMembersStepOntoTheWall) {
    Launch();
    struct Case {
        int maxCount;
        int off; // members taken off the ring
    };
    for (const Case& c : {Case{4, 3}, Case{1, 0}, Case{10, 5}}) {
        SCOPED_TRACE(c.maxCount);
        auto members = Rebuild(6, false);
        auto& m = mover();
        m.wallHeight = 20;
        m.stackCounter = 0;
        const Vec3 wheel = m.transform().position();
        // Five in front of the wheel at different heights (highest first), one behind it.
        const float heights[] = {1.0f, 0.5f, 0.0f, -0.5f, -1.0f};
        for (int i = 0; i < 5; ++i)
            members[i]->transform.SetPosition(wheel + Vec3(0, heights[i], 2));
        members[5]->transform.SetPosition(wheel + Vec3(0, -1.5f, -2));
        ring().SetDownPositions(c.maxCount);
        EXPECT_EQ(static_cast<int>(ring().myParticles.size()), 6 - c.off);
        EXPECT_EQ(m.stackCounter, c.off);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const bool off = i < 5 && 4 - i < c.off; // the lowest ones go first
            EXPECT_EQ(person(members[i]).isAlive, !off);
        }
    }
}

} // namespace
