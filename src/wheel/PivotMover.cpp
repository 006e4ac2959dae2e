#include "wheel/PivotMover.h"

#include "game/SettingsKeys.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/render/data/WorldBend.h"
#include "platform/storage/Settings.h"
#include "wheel/CameraMover.h"

using namespace engine;

PivotMover::PivotMover() {
    RegisterRoutine("SetNextRaceForm", [this] { return SetNextRaceForm(); });
    RegisterRoutine("OnWave", [this] { return OnWave(); });
    RegisterRoutine("OnAngleRight", [this] { return OnAngleRight(); });
    RegisterRoutine("OnAngleLeft", [this] { return OnAngleLeft(); });
    RegisterRoutine("setNullPos", [this] { return setNullPos(); });
}

void PivotMover::OnCreate() {
    myTransform = &object();
    state = myState::none;
}

NewMapGenerator* PivotMover::Builder() {
    if (!builder_) builder_ = SceneObject::FindFirst<NewMapGenerator>();
    return builder_.get();
}

void PivotMover::SetCameraTarget(float x) {
    if (camMove) camMove->smoothPosition = Vec3(x, 0, 0);
}

Routine PivotMover::OnAngleRight() {
    return Curve(true);
}

Routine PivotMover::OnAngleLeft() {
    return Curve(false);
}

Routine PivotMover::Curve(bool right) {
    if (!circlePos || !worldBend) {
        LogError("PivotMover: no wheel or no world bend in the scene; the curve is skipped");
        co_return;
    }
    Transform& pivot = transform();
    pivot.SetParent(nullptr, true);
    state = right ? myState::angleRight : myState::angleLeft;
    const Vec3 wheel = circlePos->transform.position();
    pivot.SetPosition(Vec3(0, wheel.y, wheel.z + kAhead));
    worldBend->horizontal = right ? kCurveBend : -kCurveBend;

    while (circlePos && circlePos->transform.position().z < pivot.position().z) {
        co_await WaitSeconds(0.1);
        if (circlePos && pivot.position().z - circlePos->transform.position().z < 10.0f)
            SetCameraTarget(right ? -kCameraShift : kCameraShift);
    }
    if (!circlePos) co_return;
    pivot.SetParent(&circlePos->transform, true);
    co_await WaitSeconds(0.75);
    StartRoutine(setNullPos());
    while (worldBend && (right ? worldBend->horizontal > 0 : worldBend->horizontal < 0)) {
        worldBend->horizontal += right ? -0.03f : 0.03f;
        co_await WaitSeconds(0.01);
    }
    SetCameraTarget(kCameraShift);
    if (worldBend) worldBend->horizontal = worldBend->vertical = 0;
}

Routine PivotMover::setNullPos() {
    co_await WaitSeconds(3);
    SetCameraTarget(kCameraShift);
}

Routine PivotMover::Rise() {
    while (worldBend && worldBend->vertical < 0) {
        worldBend->vertical += 0.015f;
        co_await WaitSeconds(0.025);
    }
}

Routine PivotMover::OnWave() {
    if (!circlePos || !worldBend) {
        LogError("PivotMover: no wheel or no world bend in the scene; the wave is skipped");
        co_return;
    }
    state = myState::twist;
    transform().SetParent(&circlePos->transform, true);
    while (worldBend && worldBend->vertical > kWaveDepth) {
        worldBend->vertical -= 0.01f;
        co_await WaitSeconds(0.025);
    }
    co_await WaitSeconds(10);
    co_await Rise();
    if (worldBend) worldBend->horizontal = worldBend->vertical = 0;
    StartRoutine(SetNextRaceForm());
}

Routine PivotMover::SetNextRaceForm() {
    NewMapGenerator* builder = Builder();
    const float target = builder ? builder->targetLevelDistance : 0.0f;
    const float wheelZ = circlePos ? circlePos->transform.position().z : 0.0f;
    if (!(target > wheelZ + 200.0f)) {
        co_await WaitSeconds(static_cast<double>(Random::Range(0, 1)));
        StartRoutine(SetNextRaceForm());
        co_return;
    }
    Log("Set new wave " + std::to_string(builder->currentLevelDistance + 200) + " " + FloatText(target));
    int c = Random::Range(0, 200);
    const int level = Settings::GetInt(keys::kLevel, 0);
    bool curve = true;
    if (level < 20) {
        if (level % 3 == 0)
            curve = false;
        else
            c = level % 2 == 0 ? 75 : 0;
    }
    if (curve && c < 100) {
        co_await Rise();
        StartRoutine(c <= 50 ? OnAngleRight() : OnAngleLeft());
    }
    co_await WaitSeconds(static_cast<double>(Random::Range(0, 5)));
}
