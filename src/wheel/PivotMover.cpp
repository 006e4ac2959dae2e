/*
 * Bends the drawn world through timed routines that share one WorldBend, one camera target and
 * this object's transform as the pivot. SetNextRaceForm chooses a curve, waits for any wave to
 * flatten, then starts the curve as a routine of its own and finishes without waiting for it.
 * Curve serves both directions, and the pivot's z tells it when the wheel has arrived.
 */
#include "wheel/PivotMover.h"

#include "game/SettingsKeys.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wiring.h"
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

void PivotMover::ListWiring(engine::Wiring& w) const {
    w.Need("circlePos", circlePos);
    w.Need("worldBend", worldBend);
    w.Need("camMove", camMove);
}

void PivotMover::OnCreate() {
    myTransform = &object();
    state = myState::none;
}

// Looks the builder up again whenever the kept reference is empty, and may return nullptr, which
// SetNextRaceForm takes as a level length of 0.
NewMapGenerator* PivotMover::Builder() {
    if (!builder_) builder_ = SceneObject::FindFirst<NewMapGenerator>();
    return builder_.get();
}

void PivotMover::SetCameraTarget(float x) {
    camMove->smoothPosition = Vec3(x, 0, 0);
}

Routine PivotMover::OnAngleRight() {
    return Curve(true);
}

Routine PivotMover::OnAngleLeft() {
    return Curve(false);
}

Routine PivotMover::Curve(bool right) {
    Transform& pivot = transform();
    // An earlier curve or wave leaves the pivot under the wheel. It must be detached first, or it
    // would travel with the wheel and the gap below would never close.
    pivot.SetParent(nullptr, true);
    state = right ? myState::angleRight : myState::angleLeft;
    const Vec3 wheel = circlePos->transform.position();
    pivot.SetPosition(Vec3(0, wheel.y, wheel.z + kAhead));
    worldBend->horizontal = right ? kCurveBend : -kCurveBend;

    while (circlePos->transform.position().z < pivot.position().z) {
        co_await WaitSeconds(0.1);
        if (pivot.position().z - circlePos->transform.position().z < 10.0f)
            SetCameraTarget(right ? -kCameraShift : kCameraShift);
    }
    pivot.SetParent(&circlePos->transform, true);
    co_await WaitSeconds(0.75);
    // Started, not awaited, so its 3 s run beside the unbending. That takes about 500 steps from
    // 15 to 0, at least some 5 s, so the camera target is normally set there first and again after
    // the loop.
    StartRoutine(setNullPos());
    while (right ? worldBend->horizontal > 0 : worldBend->horizontal < 0) {
        worldBend->horizontal += right ? -0.03f : 0.03f;
        co_await WaitSeconds(0.01);
    }
    SetCameraTarget(kCameraShift);
    // Steps of 0.03 can end slightly past zero, so the exact value is written here.
    worldBend->horizontal = worldBend->vertical = 0;
}

Routine PivotMover::setNullPos() {
    co_await WaitSeconds(3);
    SetCameraTarget(kCameraShift);
}

Routine PivotMover::Rise() {
    while (worldBend->vertical < 0) {
        worldBend->vertical += 0.015f;
        co_await WaitSeconds(0.025);
    }
}

Routine PivotMover::OnWave() {
    state = myState::twist;
    transform().SetParent(&circlePos->transform, true);
    // From 0 this takes about 300 steps, some 7.5 s; the rise afterwards takes about 200 steps,
    // some 5 s.
    while (worldBend->vertical > kWaveDepth) {
        worldBend->vertical -= 0.01f;
        co_await WaitSeconds(0.025);
    }
    co_await WaitSeconds(10);
    co_await Rise();
    worldBend->horizontal = worldBend->vertical = 0;
    StartRoutine(SetNextRaceForm());
}

Routine PivotMover::SetNextRaceForm() {
    NewMapGenerator* builder = Builder();
    const float target = builder ? builder->targetLevelDistance : 0.0f;
    const float wheelZ = circlePos->transform.position().z;
    // With a target of 1000, a wheel at 799 goes on to choose and one at 800 retries through a
    // fresh routine.
    if (!(target > wheelZ + 200.0f)) {
        co_await WaitSeconds(static_cast<double>(Random::Range(0, 1)));
        StartRoutine(SetNextRaceForm());
        co_return;
    }
    Log("Set new wave " + std::to_string(builder->currentLevelDistance + 200) + " " + FloatText(target));
    int c = Random::Range(0, 200);
    const int level = Settings::GetInt(keys::kLevel, 0);
    bool curve = true;
    // Below level 20 the random c is overwritten or ignored: level 4 gets 75 (left), level 5 gets
    // 0 (right), level 6 no curve.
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
