// The camera follow: the lerp factors of one physics step, the look points, the view switch.
#include "wheel/CameraMover.h"
#include "WheelFixture.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Scene.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace {

// A camera following a still object, with one physics step (0.02 s) per frame.
class CameraStepTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        Engine::Get().virtualClock()->SetFrameTime(0.02);
        target = &SceneObject::Create("target");
        target->transform.SetPosition({2, 4, 100});
        auto& cam = SceneObject::Create("camera");
        cam.transform.SetPosition({10, 0, 0});
        mover = &cam.AddComponent<CameraMover>();
        mover->mainCircle = target;
        Frames(1); // Start; no step yet (the first frame has no time)
    }
    SceneObject* target = nullptr;
    CameraMover* mover = nullptr;
};

TEST_F(CameraStepTest, OneStepDuringTheRunAndAfterTheFinish) {
    struct Case {
        float multiplier, offset;
        Vec3 position; // after one step from (10, 0, 0) with the target at (2, 4, 100)
        Vec3 look;
    };
    // Factors: sideways 2 x 0.02 = 0.04, height 0.02 / 3, forward 0.02 x 2.5 = 0.05.
    for (const Case& c : {Case{1, 18, {9.6f, 14.0f * 0.02f / 3.0f, 4.1f}, {0, 7, 105}},
                          Case{5, 30, {9.6f, 11.0f * 0.02f / 3.0f, 3.5f}, {0, -2, 105}}}) {
        SCOPED_TRACE(c.multiplier);
        mover->transform().SetPosition({10, 0, 0});
        mover->transform().SetRotation(Quat(1, 0, 0, 0));
        mover->finishMultiplier = c.multiplier;
        mover->playerOffset = c.offset;
        Frames(1);
        const Vec3 p = mover->transform().position();
        EXPECT_LT(glm::length(p - c.position), 1e-5f);
        EXPECT_EQ(CameraMover::LookPoint(target->transform.position(), c.multiplier), c.look);
        const Quat wanted = LookRotation(c.look - p, {0, 1, 0});
        const Quat expected = glm::slerp(Quat(1, 0, 0, 0), wanted, 0.02f * c.multiplier);
        EXPECT_GT(std::abs(glm::dot(mover->transform().rotation(), expected)), 0.999999f);
    }
}

TEST_F(CameraStepTest, EasesBehindAndAboveTheWheel) {
    Seconds(30);
    const Vec3 p = mover->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 14, 0.05);
    EXPECT_NEAR(p.z, 82, 1e-3);
    // Looking at the point 3 above and 5 ahead of the wheel, on the centre line.
    const Vec3 toLook = glm::normalize(Vec3(0, 7, 105) - p);
    EXPECT_GT(glm::dot(mover->transform().forward(), toLook), 0.9999f);
}

class CameraViewTest : public WheelFixture {};

TEST_F(CameraViewTest, SwitchAndResetOnSceneLoad) {
    Settings::SetInt(keys::kCam, 1);
    Launch();
    auto& cam = Get<CameraMover>();
    EXPECT_EQ(Settings::GetInt(keys::kCam, -1), 0);
    EXPECT_TRUE(cam.isCamFirst);
    EXPECT_EQ(cam.smoothPosition.x, 0.0f);
    EXPECT_EQ(&cam.object(), &Camera::Main()->object());
    Click("SettingsButton");
    ASSERT_TRUE(Click("CameraButton"));
    EXPECT_EQ(Settings::GetInt(keys::kCam, -1), 1);
    EXPECT_FALSE(cam.isCamFirst);
    EXPECT_EQ(cam.smoothPosition.x, 5.0f);
    Click("CameraButton");
    EXPECT_EQ(Settings::GetInt(keys::kCam, -1), 0);
    EXPECT_EQ(cam.smoothPosition.x, 0.0f);
    Click("CameraButton");
    SceneManager::LoadScene(0);
    Frames(2);
    EXPECT_EQ(Settings::GetInt(keys::kCam, -1), 0);
    EXPECT_EQ(Get<CameraMover>().smoothPosition.x, 0.0f);
}

} // namespace
