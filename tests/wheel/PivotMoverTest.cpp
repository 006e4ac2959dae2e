// The pivot motions: the choice of the next curve by level, a curve's steps (bend, pivot, camera
// target) as the wheel passes the pivot, and the wave's sink, hold and rise, on scaled time.
#include <algorithm>

#include "game/SettingsKeys.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/data/WorldBend.h"
#include "platform/storage/Settings.h"
#include "support/HeadlessGame.h"
#include "wheel/CameraMover.h"
#include "wheel/PivotMover.h"

using namespace engine;

namespace {

class PivotMoverTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        wheel = &SceneObject::Create("wheel");
        wheel->transform.SetPosition({0, 1, 40});
        auto& level = SceneObject::Create("level");
        builder = &level.AddComponent<NewMapGenerator>();
        builder->SetEnabled(false); // lays nothing; only its lengths are read
        builder->targetLevelDistance = 500;
        builder->currentLevelDistance = 300;
        bend = &SceneObject::Create("bend").AddComponent<WorldBend>();
        camera = &SceneObject::Create("camera").AddComponent<CameraMover>();
        camera->mainCircle = wheel;
        auto& pivotObject = SceneObject::Create("pivot");
        pivot = &pivotObject.AddComponent<PivotMover>();
        pivot->circlePos = wheel;
        pivot->worldBend = bend;
        pivot->camMove = camera;
        logToken = AddLogListener([this](LogLevel, const std::string& line) { log.push_back(line); });
        SetLogStderrLevel(LogLevel::Warning);
        Frames(1);
    }
    void TearDown() override {
        RemoveLogListener(logToken);
        SetLogStderrLevel(LogLevel::Info);
        HeadlessGame::TearDown();
    }
    void MoveWheel(float dz) { wheel->transform.SetPosition(wheel->transform.position() + Vec3(0, 0, dz)); }
    float PivotZ() const { return pivot->transform().position().z; }

    SceneObject* wheel = nullptr;
    NewMapGenerator* builder = nullptr;
    WorldBend* bend = nullptr;
    CameraMover* camera = nullptr;
    PivotMover* pivot = nullptr;
    std::vector<std::string> log;
    int logToken = 0;
};

TEST_F(PivotMoverTest, NextRaceFormByLevel) {
    struct Case {
        int level;
        myState state;
        float bend;
    };
    // Before level 20: odd levels curve right, even ones left, every third none.
    for (const Case& c :
         {Case{7, myState::angleRight, 15}, Case{8, myState::angleLeft, -15}, Case{9, myState::none, 0},
          Case{3, myState::none, 0}, Case{14, myState::angleLeft, -15}}) {
        SCOPED_TRACE(c.level);
        Settings::SetInt(keys::kLevel, c.level);
        pivot->state = myState::none;
        bend->horizontal = 0;
        log.clear();
        pivot->StartRoutine("SetNextRaceForm");
        EXPECT_EQ(pivot->state, c.state);
        EXPECT_EQ(bend->horizontal, c.bend);
        EXPECT_EQ(std::count(log.begin(), log.end(), "Set new wave 500 500"), 1);
        pivot->StopAllRoutines();
    }
}

TEST_F(PivotMoverTest, FromLevelTwentyTheCurveIsDrawn) {
    Settings::SetInt(keys::kLevel, 25);
    int right = 0, left = 0, none = 0;
    for (int i = 0; i < 400; ++i) {
        pivot->state = myState::none;
        pivot->StartRoutine("SetNextRaceForm");
        (pivot->state == myState::angleRight ? right : pivot->state == myState::angleLeft ? left : none) += 1;
        pivot->StopAllRoutines();
    }
    // 51/200, 49/200 and 100/200.
    EXPECT_NEAR(right / 400.0, 0.255, 0.07);
    EXPECT_NEAR(left / 400.0, 0.245, 0.07);
    EXPECT_NEAR(none / 400.0, 0.5, 0.08);
}

TEST_F(PivotMoverTest, NearTheEndNoMotionStarts) {
    Settings::SetInt(keys::kLevel, 7);
    wheel->transform.SetPosition({0, 1, 300}); // 500 is not beyond 300 + 200
    pivot->StartRoutine("SetNextRaceForm");
    Frames(30);
    EXPECT_EQ(pivot->state, myState::none);
    EXPECT_EQ(bend->horizontal, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pivot->RunningRoutineCount(), 1); // it tries again every frame
}

TEST_F(PivotMoverTest, RightCurveAsTheWheelPassesThePivot) {
    pivot->StartRoutine("OnAngleRight");
    EXPECT_EQ(pivot->state, myState::angleRight);
    EXPECT_EQ(bend->horizontal, 15);
    EXPECT_EQ(PivotZ(), 190);
    EXPECT_EQ(pivot->transform().parent(), nullptr);
    EXPECT_EQ(camera->smoothPosition.x, 0);

    // Approach at 1 unit a frame: the camera moves once the pivot is less than 10 ahead (checked every
    // 0.1 s, so within 6 frames of it).
    int shiftedAt = -1;
    while (wheel->transform.position().z < 190) {
        MoveWheel(1);
        Frames(1);
        if (shiftedAt < 0 && camera->smoothPosition.x == -4)
            shiftedAt = static_cast<int>(wheel->transform.position().z);
    }
    EXPECT_GT(shiftedAt, 180);
    EXPECT_LE(shiftedAt, 187);
    // Passed: the pivot rides on the wheel from the next check on; the bend holds for 0.75 s, then
    // returns by 0.03 a step, one step a frame at 60 frames a second (a wait of 0.01 s).
    double passedAt = -1, unbendStart = -1, cameraAt = -1;
    int unbendFrames = 0;
    while (bend->horizontal != 0 && Time::now() < 60) {
        const float before = bend->horizontal;
        Frames(1);
        if (passedAt < 0 && pivot->transform().parent() == &wheel->transform) passedAt = Time::now();
        if (bend->horizontal < before) {
            if (unbendStart < 0) unbendStart = Time::now();
            ++unbendFrames;
        }
        if (cameraAt < 0 && camera->smoothPosition.x == 4) cameraAt = Time::now();
    }
    ASSERT_GT(passedAt, 0);
    EXPECT_NEAR(unbendStart - passedAt, 0.75, 0.02);
    // 15 / 0.03 steps of 0.01 s: one a frame at 60 frames a second.
    EXPECT_GE(unbendFrames, 500);
    EXPECT_LE(unbendFrames, 502);
    EXPECT_NEAR(cameraAt - unbendStart, 3.0, 0.05); // setNullPos: 3 s after the wait of 0.75 s
    EXPECT_EQ(bend->vertical, 0);
    EXPECT_EQ(camera->smoothPosition.x, 4);
    EXPECT_EQ(pivot->RunningRoutineCount(), 0);
}

TEST_F(PivotMoverTest, LeftCurveMirrorsTheRight) {
    pivot->StartRoutine("OnAngleLeft");
    EXPECT_EQ(pivot->state, myState::angleLeft);
    EXPECT_EQ(bend->horizontal, -15);
    wheel->transform.SetPosition({0, 1, 185});
    Frames(7);
    EXPECT_EQ(camera->smoothPosition.x, 4);
    wheel->transform.SetPosition({0, 1, 191});
    Frames(60);
    EXPECT_GT(bend->horizontal, -15);
    EXPECT_LT(bend->horizontal, 0);
}

TEST_F(PivotMoverTest, WaveSinksHoldsRisesThenChoosesACurve) {
    Settings::SetInt(keys::kLevel, 7);
    pivot->StartRoutine("OnWave");
    EXPECT_EQ(pivot->state, myState::twist);
    EXPECT_EQ(pivot->transform().parent(), &wheel->transform);
    int down = 0, up = 0, held = 0;
    float lowest = 0;
    while (pivot->state == myState::twist && Time::now() < 60) {
        const float before = bend->vertical;
        Frames(1);
        if (bend->vertical < before) ++down;
        if (bend->vertical > before) ++up;
        if (bend->vertical == before && before < -2.9f) ++held;
        lowest = std::min(lowest, bend->vertical);
    }
    EXPECT_GE(down, 300);
    EXPECT_LE(down, 301);
    EXPECT_NEAR(lowest, -3, 0.011);
    EXPECT_GE(held, 590); // 10 s, besides the frames between steps
    EXPECT_GE(up, 200);
    EXPECT_LE(up, 201);
    // Then the next curve: level 7 curves right.
    EXPECT_EQ(pivot->state, myState::angleRight);
    EXPECT_EQ(bend->vertical, 0);
    EXPECT_EQ(bend->horizontal, 15);
}

TEST_F(PivotMoverTest, ScaledTimeStandsStill) {
    pivot->StartRoutine("OnWave");
    Frames(20);
    const float v = bend->vertical;
    Time::SetScale(0);
    Frames(120);
    EXPECT_EQ(bend->vertical, v);
    Time::SetScale(1);
    Frames(4);
    EXPECT_LT(bend->vertical, v);
}

} // namespace
