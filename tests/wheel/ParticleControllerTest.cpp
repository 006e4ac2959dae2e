// The member figure: its two figure copies, the rungs of a ladder and the planks of a bridge, and the
// angle at which a member steps off the ring.
#include <cmath>
#include <set>
#include <string>

#include "WheelFixture.h"
#include "game/SettingsKeys.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Settings.h"

using namespace engine;

namespace {

class ParticleControllerTest : public WheelFixture {};

std::string UpModel(ParticleController& p) {
    return p.angleParent->transform.GetChild(0)->object().name;
}
std::string DownModel(ParticleController& p) {
    return p.myDownPose->transform.GetChild(0)->object().name;
}

TEST_F(ParticleControllerTest, FigureModels) {
    struct Case {
        int pplsColor;
        bool allLast;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.pplsColor);
        TearDown();
        SetUp();
        Settings::SetInt(keys::kPplsColor, c.pplsColor);
        Settings::SetInt(keys::kUpUnitsLevel, 5);
        Launch();
        std::set<std::string> models;
        for (auto& m : ring().myParticles) {
            auto& p = person(m.get());
            EXPECT_EQ(UpModel(p), DownModel(p)); // both copies are of the same model
            models.insert(DownModel(p));
            EXPECT_EQ(p.myDownPose->transform.childCount(), 1);
            EXPECT_EQ(p.animController,
                      p.myDownPose->transform.GetChild(0)->object().GetComponentInChildren<Animator>(true));
            // The still figure has no animator; its spine bone is the one the ring bends.
            EXPECT_EQ(p.angleParent->GetComponentInChildren<Animator>(true), nullptr);
            ASSERT_TRUE(p.myMiddle);
            EXPECT_EQ(p.myMiddle->name, "spine.001");
        }
        if (c.allLast) {
            EXPECT_EQ(models,
                      std::set<std::string>{person(ring().myParticles[0].get()).pplsList.back()->name});
        } else {
            EXPECT_GT(models.size(), 1u); // six independent draws of four models
        }
    }
}

TEST_F(ParticleControllerTest, RecursiveFindChildTestsEachChildBeforeItsChildren) {
    Launch();
    auto& root = SceneObject::Create("root");
    auto& first = SceneObject::Create("first", root);
    auto& deep = SceneObject::Create("target", first);
    SceneObject::Create("target", root); // a later direct child of the same name
    EXPECT_EQ(ParticleController::RecursiveFindChild(root.transform, "target"), &deep.transform);
    EXPECT_EQ(ParticleController::RecursiveFindChild(root.transform, "first"), &first.transform);
    EXPECT_EQ(ParticleController::RecursiveFindChild(root.transform, "none"), nullptr);
    EXPECT_EQ(ParticleController::RecursiveFindChild(root.transform, "root"), nullptr); // below, not itself
}

TEST_F(ParticleControllerTest, RungsOfALadder) {
    Launch();
    auto members = Rebuild(4, false);
    auto& m = mover();
    mc().yLevel = 4;
    m.wallZ = 30;
    m.wallHeight = 9.4f;
    m.stackCounter = 0;

    auto& first = person(members[0]);
    first.SetPositionUp();
    EXPECT_FALSE(first.isAlive);
    EXPECT_EQ(members[0]->transform.parent(), nullptr);
    EXPECT_EQ(m.stackCounter, 1);
    EXPECT_EQ(ring().myParticles.size(), 3u);
    EXPECT_NEAR(first.targetPosition.y, 5.75f, 1e-5f);
    EXPECT_NEAR(first.targetPosition.z, 28.5f, 1e-5f);
    EXPECT_EQ(members[0]->transform.eulerAngles(), Vec3(0, 180, 0));
    EXPECT_TRUE(first.myUpPose->IsActiveSelf());
    EXPECT_EQ(m.lastPartPosition,
              Vec2(members[0]->transform.position().x, members[0]->transform.position().y));

    auto& second = person(members[1]);
    second.SetPositionUp();
    EXPECT_NEAR(second.targetPosition.y, 7.75f, 1e-5f);
    EXPECT_NEAR(second.targetPosition.z, 28.5f, 1e-5f);

    // Deposited people glide to their places whatever the wheel does next.
    m.wallHeight = 0;
    Seconds(1.0);
    EXPECT_LT(glm::length(members[0]->transform.position() - first.targetPosition), 1e-3f);
    EXPECT_LT(glm::length(members[1]->transform.position() - second.targetPosition), 1e-3f);

    // A used-up wall takes nobody, except a ladder of exactly one rung.
    m.stackCounter = 3;
    m.wallHeight = 3;
    person(members[2]).SetPositionUp();
    EXPECT_TRUE(person(members[2]).isAlive);
    m.stackCounter = 1;
    m.wallHeight = 1;
    person(members[2]).SetPositionUp();
    EXPECT_FALSE(person(members[2]).isAlive);
}

TEST_F(ParticleControllerTest, PlanksOfABridge) {
    Launch();
    auto members = Rebuild(4, false);
    auto& m = mover();
    mc().yLevel = 100;
    m.wallHeight = 18;
    m.stackCounter = 0;
    m.isFinishMode = true; // keeps the ring's layout (and radius) as set here
    m.transform().SetPosition({0, 3, 98});
    ring().radius = 2;

    auto& first = person(members[0]);
    first.SetPositionForward();
    EXPECT_FALSE(first.isAlive);
    EXPECT_NEAR(first.targetPosition.y, 0.5f, 1e-5f);
    EXPECT_NEAR(first.targetPosition.z, 101.0f, 1e-4f);
    EXPECT_EQ(members[0]->transform.eulerAngles(), Vec3(90, 180, 0));

    auto& second = person(members[1]);
    second.SetPositionForward();
    EXPECT_NEAR(second.targetPosition.y, 0.5f, 1e-5f);
    EXPECT_NEAR(second.targetPosition.z, 103.0f, 1e-4f);
    EXPECT_NEAR(members[1]->transform.eulerAngles().x, 90.0f, 1e-3f);
    EXPECT_NEAR(members[1]->transform.eulerAngles().z, 0.0f, 1e-3f);
}

// A member in the ring steps off when its direction to the wheel's centre is within 15 degrees of
// the backward axis (onto a wall) or of the up axis (into a gap).
TEST_F(ParticleControllerTest, StepOffAngle) {
    struct Case {
        bool wall;
        float degrees;
        bool stepsOff;
    };
    Launch();
    for (const Case& c :
         {Case{true, 14, true}, Case{true, 15.2f, false}, Case{false, 14, true}, Case{false, 15.2f, false}}) {
        SCOPED_TRACE(std::string(c.wall ? "wall " : "gap ") + std::to_string(c.degrees));
        auto members = Rebuild(3, false);
        auto& m = mover();
        m.isLossesUp = c.wall;
        m.isLossesForward = !c.wall;
        m.isFinishMode = true;
        m.wallHeight = 20;
        m.stackCounter = 0;
        const Vec3 wheel = m.transform().position();
        const float a = glm::radians(c.degrees);
        // The member sits 1.5 from the centre: in front of it for a wall, below it for a gap, and one
        // unit to the side (the sideways component does not count).
        const Vec3 offset = c.wall ? Vec3(1, 1.5f * std::sin(a), 1.5f * std::cos(a))
                                   : Vec3(1, -1.5f * std::cos(a), 1.5f * std::sin(a));
        for (int i = 0; i < 3; ++i)
            members[i]->transform.SetPosition(wheel + Vec3(0, 0, -1.5f)); // out of reach
        members[0]->transform.SetPosition(wheel + offset);
        Frames(1);
        EXPECT_EQ(!person(members[0]).isAlive, c.stepsOff);
        EXPECT_TRUE(person(members[1]).isAlive);
        m.isLossesUp = m.isLossesForward = false;
    }
}

} // namespace
