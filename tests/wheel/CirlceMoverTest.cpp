// The wheel's motion: rolling on the physics floor, steering by drag, the tilt, climb mode, and the
// ring's spin.
#include <cmath>

#include "WheelFixture.h"
#include "platform/engine/Screen.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "wheel/FingerRaycaster.h"

using namespace engine;

namespace {

class CirlceMoverTest : public WheelFixture {};

TEST_F(CirlceMoverTest, RollsForwardOnTheFloorAndFollowsADrag) {
    Launch();
    const Vec3 start = mover().transform().position();
    Seconds(1);
    EXPECT_NEAR(mover().transform().position().z, start.z, 1e-3); // standing until the first press
    EXPECT_NEAR(mover().transform().position().y, 1.15f, 0.05f);  // resting on the floor, start radius

    Press({360, 900});
    Seconds(0.5); // still on the level's flat start
    const Vec3 p = mover().transform().position();
    EXPECT_NEAR(p.z - start.z, 17.0f * 0.5f, 0.6f);
    EXPECT_NEAR(mover().myRb->velocity().z, 17.0f, 0.5f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    // Still on the floor: a static collider right under the wheel.
    const float r = mover().myCollider->worldDims().radius;
    bool onFloor = false;
    for (Collider* c : PhysicsWorld::Get().OverlapBox(p - Vec3(0, r + 0.05f, 0), Vec3(0.3f, 0.1f, 0.3f),
                                                      Quat(1, 0, 0, 0), PhysicsWorld::kAllLayers, false))
        onFloor = onFloor || (!c->attachedBody() && c->object().CompareTag("floor"));
    EXPECT_TRUE(onFloor);

    // A drag to the right moves the target and the wheel after it.
    for (int i = 1; i <= 10; ++i) {
        Move({360.0f + 8.0f * static_cast<float>(i), 900});
        Frames(1);
    }
    Release();
    EXPECT_EQ(mover().lastDeltaPos, 0.0f);
    const float target = mover().lastTargetPos;
    EXPECT_GT(target, 1.0f);
    EXPECT_LE(target, 4.0f);
    Seconds(1.5);
    EXPECT_EQ(mover().lastTargetPos, target); // no more drag, no more target change
    EXPECT_NEAR(mover().transform().position().x, target, 0.05f);
}

TEST_F(CirlceMoverTest, DragMapping) {
    struct Case {
        float dx, width, delta;
    };
    for (const Case& c :
         {Case{2, 1080, 0}, Case{-2, 1080, 0}, Case{3, 1080, 0.0833333f}, Case{-3, 1080, -0.0833333f},
          Case{50, 1080, 0.8f}, Case{-50, 1080, -0.8f}, Case{3, 720, 0.125f}}) {
        SCOPED_TRACE(c.dx);
        EXPECT_NEAR(FingerRaycaster::DeltaFor(c.dx, c.width), c.delta, 1e-6f);
    }
}

TEST_F(CirlceMoverTest, DragOnTheScreenAndHoldingStill) {
    Screen::SetSize(1080, 1920);
    Launch();
    auto& m = mover();
    const Vec2 at{540, 1400}; // window pixels
    PointerDispatcher::Press(at);
    ASSERT_TRUE(mc().isGame);
    // One frame's movement arrives as one drag event.
    auto frameTo = [&](float dx) {
        PointerDispatcher::Move(at + Vec2(dx, 0));
        Frames(1);
    };
    frameTo(10); // the drag begins: 10 pixels since the press
    EXPECT_NEAR(m.lastDeltaPos, 10.0f * 30.0f / 1080.0f, 1e-6f);
    frameTo(13);
    EXPECT_NEAR(m.lastDeltaPos, 0.0833333f, 1e-6f);
    frameTo(15);
    EXPECT_EQ(m.lastDeltaPos, 0.0f); // 2 pixels stop the target
    frameTo(65);
    EXPECT_FLOAT_EQ(m.lastDeltaPos, 0.8f);
    // The finger holds still: the target keeps moving 0.8 a step up to 4.
    EXPECT_GT(m.lastTargetPos, 0.0f);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(m.lastTargetPos, 4.0f);
    PointerDispatcher::Release();
    EXPECT_EQ(m.lastDeltaPos, 0.0f);
}

// However often the device reports motion, a frame's movement steers as one drag: six reports of 2
// pixels steer like one of 12.
TEST_F(CirlceMoverTest, SteeringAddsUpTheFramesMotionEvents) {
    Screen::SetSize(1080, 1920);
    Launch();
    auto& m = mover();
    const Vec2 at{540, 1400};
    PointerDispatcher::Press(at);
    PointerDispatcher::Move(at + Vec2(10, 0)); // the drag begins
    Frames(1);
    for (int reports : {6, 1}) {
        SCOPED_TRACE(reports);
        const float from = 10.0f + (reports == 6 ? 0.0f : 12.0f);
        for (int i = 1; i <= reports; ++i)
            PointerDispatcher::Move(at + Vec2(from + 12.0f * static_cast<float>(i) / reports, 0));
        Frames(1);
        EXPECT_NEAR(m.lastDeltaPos, 12.0f * 30.0f / 1080.0f, 1e-6f);
    }
    // A release delivers what moved since the last frame before the drag ends.
    PointerDispatcher::Move(at + Vec2(40, 0));
    PointerDispatcher::Release();
    EXPECT_EQ(m.lastDeltaPos, 0.0f);
}

TEST_F(CirlceMoverTest, TiltTowardTheTarget) {
    Launch();
    struct Case {
        moveDirection dir;
        bool gap;
        Vec3 euler;
    };
    for (const Case& c :
         {Case{moveDirection::forward, false, {0, 5, -5}}, Case{moveDirection::up, false, {0, 1, -1}},
          Case{moveDirection::forward, true, {0, 0, -1}}}) {
        SCOPED_TRACE(c.euler.y);
        auto& m = mover();
        mc().isGame = true;
        m.lastTargetPos = 4;
        m.lastDeltaPos = 0;
        m.moveDir = c.dir;
        m.isForwardExit = c.gap;
        m.isLossesUp = true; // stays in climb mode
        m.wallY = 1000;
        m.transform().SetPosition({3, 1.15f, 0});
        m.FixedUpdate();
        EXPECT_EQ(m.rotator->transform.eulerAngles(), NormalizeAngles(c.euler));
        EXPECT_EQ(m.rotator->transform.localPosition(), Vec3(0, -ring().radius, 0));
        EXPECT_EQ(m.mainStack->transform.localPosition(), Vec3(0, ring().radius, 0));
    }
}

TEST_F(CirlceMoverTest, ClimbEndsOnceTheRingClearsTheWall) {
    Launch();
    struct Case {
        float height;
        bool shedding;
        bool forward;
    };
    // wallY 5, wallHeight 9.4, radius 2: the top is cleared above 2 + 5 + 4.7 + 0.5 = 12.2.
    for (const Case& c : {Case{12.1f, false, false}, Case{12.3f, true, false}, Case{12.3f, false, true}}) {
        SCOPED_TRACE(c.height);
        auto& m = mover();
        mc().isGame = true;
        m.moveDir = moveDirection::up;
        m.isLossesUp = c.shedding;
        m.isHorizontalMoveEnable = false;
        m.isRecalculate = false;
        m.wallY = 5;
        m.wallHeight = 9.4f;
        ring().radius = 2;
        m.transform().SetPosition({0, c.height, 50});
        m.FixedUpdate();
        EXPECT_EQ(m.moveDir == moveDirection::forward, c.forward);
        EXPECT_EQ(m.isRecalculate, c.forward);
        EXPECT_EQ(m.isHorizontalMoveEnable, c.forward);
        EXPECT_FLOAT_EQ(m.linearSpeed, 17.0f);
        const Vec3 v = m.myRb->velocity();
        const Vec3 wanted = c.forward ? Vec3(0, 0, 17) : Vec3(v.x, 17, 0); // climbing: rising, not forward
        EXPECT_EQ(v, wanted);
    }
}

TEST_F(CirlceMoverTest, ClimbModeRisesUpAWall) {
    Launch();
    Press({360, 900});
    Seconds(0.5);
    auto& m = mover();
    const float y = m.transform().position().y;
    const float z = m.transform().position().z;
    m.moveDir = moveDirection::up;
    m.isLossesUp = true;
    m.wallY = 100;
    m.isRecalculate = false; // as on a wall: a lone member left in the layout would be dropped
    Seconds(0.5);
    EXPECT_NEAR(m.transform().position().y - y, 17.0f * 0.5f, 0.6f);
    EXPECT_NEAR(m.transform().position().z, z, 0.4f);
}

TEST_F(CirlceMoverTest, SpinRateFollowsSpeedAndRadius) {
    Launch();
    Rebuild(3, false);
    auto& s = spinner();
    s.isRotate = true;
    mover().linearSpeed = 17;
    ring().radius = 1.15f;
    const Quat before = ring().transform().localRotation();
    s.Update();
    EXPECT_NEAR(s.angularSpeed * 57.295776f, 847.0f, 0.5f);
    const float turned = s.angularSpeed * 57.295776f * Time::delta();
    const Quat expected = before * AngleAxis(turned, {1, 0, 0});
    EXPECT_GT(std::abs(glm::dot(ring().transform().localRotation(), expected)), 0.99999f);
    EXPECT_GT((ring().transform().localRotation() * Vec3(0, 1, 0)).z, 0.0f); // the top rolls forward

    ring().radius = 0;
    s.Update();
    EXPECT_EQ(s.angularSpeed, 1.0f);

    // A single member runs upright: no spin, ring and member unturned.
    auto one = Rebuild(1, false);
    one[0]->transform.SetLocalEulerAngles({30, 0, 0});
    s.Update();
    EXPECT_EQ(s.angularSpeed, 0.0f);
    EXPECT_EQ(ring().transform().localEulerAngles(), Vec3(0));
    EXPECT_EQ(one[0]->transform.localEulerAngles(), Vec3(0));
}

TEST_F(CirlceMoverTest, TimeScaleZeroFreezesTheRun) {
    Launch();
    ClearAllPeople();
    Press({360, 900});
    Seconds(1);
    Time::SetScale(0);
    const Vec3 p = mover().transform().position();
    const Quat spin = ring().transform().localRotation();
    const bool settledBefore = !ring().isFirst;
    Seconds(5);
    EXPECT_EQ(mover().transform().position(), p);
    EXPECT_GT(std::abs(glm::dot(ring().transform().localRotation(), spin)), 0.999999f);
    EXPECT_EQ(!ring().isFirst, settledBefore);
    EXPECT_FALSE(settledBefore);
    Time::SetScale(1);
    Seconds(2.1);
    EXPECT_FALSE(ring().isFirst);
    EXPECT_GT(mover().transform().position().z, p.z + 20);
}

} // namespace
