#pragma once
// PivotMover: the scenic motions of the track. The world bends into a curve to the right or to the
// left ahead of the wheel, or sinks into a slow vertical wave, by changing the horizontal and vertical
// amounts of the scene's WorldBend step by step in timed routines (scaled time); while a curve
// passes, the camera's sideways target is shifted. The bending is visual only: the track's physics
// stays straight.
//
// Routines (started by name: "SetNextRaceForm", "OnWave", "OnAngleRight", "OnAngleLeft",
// "setNullPos"; nothing in the game logic starts them, the scene's level hook does):
//  - OnAngleRight / OnAngleLeft: detach the pivot, place it 150 ahead of the wheel on the centre line,
//    bend 15 (right) or -15 (left); every 0.1 s while the wheel is short of the pivot, and once the
//    pivot is less than 10 ahead, the camera target becomes x = -4 (right) or 4 (left); once the wheel
//    reaches the pivot the pivot rides on the wheel, 0.75 s later setNullPos starts and the bend
//    returns toward 0 by 0.03 every 0.01 s; then the camera target is x = 4 and both amounts 0.
//  - setNullPos: 3 s later the camera target is x = 4.
//  - OnWave: the pivot rides on the wheel; the vertical amount sinks to -3 by 0.01 every 0.025 s,
//    holds 10 s, rises back to 0 by 0.015 every 0.025 s; both amounts 0; then SetNextRaceForm.
//  - SetNextRaceForm: within 200 of the level's length it only tries again next frame. Otherwise it
//    logs "Set new wave <currentLevelDistance + 200> <targetLevelDistance>", and chooses: before
//    level 20, no curve on levels divisible by 3, a left curve on even and a right curve on odd
//    levels; from level 20 on c = Random(0, 200): right for c <= 50, left for c < 100, none above. Before
//    a curve the vertical amount rises back to 0. Then it waits Random(0, 5) seconds and ends.
// A second motion started while one runs is not prevented: both change the same amounts.
//
// The level's lengths are read from the level builder found in the scene.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace engine {
class WorldBend;
}
class CameraMover;
class NewMapGenerator;

enum class myState : int { angleRight = 0, angleLeft = 1, twist = 2, none = 3 };

class PivotMover : public engine::Component {
public:
    PivotMover();

    engine::Ref<engine::SceneObject> circlePos; // the wheel, set in the scene
    engine::Ref<engine::WorldBend> worldBend;   // the world-bending effect, set in the scene
    myState state = myState::none;
    engine::Ref<engine::SceneObject> myTransform;
    engine::Ref<CameraMover> camMove; // set in the scene

    static constexpr float kAhead = 150.0f;     // where a curve's pivot is placed, ahead of the wheel
    static constexpr float kCurveBend = 15.0f;  // horizontal amount at the start of a curve
    static constexpr float kCameraShift = 4.0f; // the camera's sideways target during a curve
    static constexpr float kWaveDepth = -3.0f;  // vertical amount at the bottom of a wave

    // The wheel, the world bend and the camera follow are set by the scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnCreate() override;

private:
    engine::Routine SetNextRaceForm();
    engine::Routine OnWave();
    engine::Routine OnAngleRight();
    engine::Routine OnAngleLeft();
    engine::Routine setNullPos();
    engine::Routine Curve(bool right);
    // The vertical amount back up to 0, by 0.015 every 0.025 s.
    engine::Routine Rise();
    void SetCameraTarget(float x);
    NewMapGenerator* Builder();

    engine::Ref<NewMapGenerator> builder_;
};
