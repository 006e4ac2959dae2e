#pragma once
// CircleStack: the ring of people the player rolls along the track. It owns the ordered list of its
// member objects (the scene owns the objects), computes the ring's radius from the member count, lays
// the members out on the ring (or, before the run has settled, in a small standing formation), adds
// people who join, removes people who leave, and picks the members that step off onto a wall.
//
// The ring object's transform is the parent of every member while it belongs to the ring; the ring
// turns about its own x axis (CircleRotator). Members are laid out by their index in `myParticles`; a
// member object destroyed while still listed is skipped and takes no slot.
//
// Hooks: OnCreate sets the start values and finds the wheel; Start computes the radius and starts
// `checkNewRadius` (every 0.1 s of scaled time: when the wheel asks for it, radius and layout are
// refreshed); Update copies `targetRadius` into `radius`, so a new radius shows one frame later.
//
// Finish sequence. Once the wheel touches the finish staircase (isFinish), the radius stays as it is and
// every member removed lights the next number block and counts in finishCounter (the multiplier is
// 1 + finishCounter / 10). The run ends with one report, the first of SetWin or SetLose in the scene
// (isCalledOtherPopup): it stores the level's result for the result screen and fades to "Win" or
// "Lose". The routines can be started by name ("SetWinAnimation", "loseWaiter"); SetWinAnimation may
// run twice at once (the climb's end and the coin burst start it), the guard makes that harmless.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

class CirlceMover;
class NewMapGenerator;
class MainController;

class CircleStack : public engine::Component {
public:
    CircleStack();

    float radius = 1.0f;
    float targetRadius = 0.0f;
    float sideLength = 0.5f; // replaced by 2 on creation
    // The wheel, found on creation; none: a ring on its own, as the level builder's tests make one.
    engine::Ref<CirlceMover> crclMover;
    std::vector<engine::Ref<engine::SceneObject>> myParticles;
    bool isFinish = false;
    engine::Ref<NewMapGenerator> mapGen; // set in the scene by the level builder
    int finishCounter = 0;
    bool isFirst = true;
    std::vector<engine::Vec3> winPositions;
    bool isCalledOtherPopup = false;

    void OnCreate() override;
    void Start() override;
    void Update() override;

    // targetRadius from the member count, and the wheel collider's scale from the current radius.
    // Does nothing with no members or once the finish staircase has been reached.
    void CalculateRadius();
    // Ring layout (two or more members after the start formation), otherwise the single member at the
    // ring's centre; a single member while the wheel climbs a wall is dropped (the run ends).
    void UpdateParticlePositions();
    // A person joins: it becomes a child of the ring (keeping its world position), its own collider is
    // disabled, it shows its up pose, and the ring is laid out again.
    void AddMeOnCircle(engine::SceneObject& obj);
    // A member leaves (also an object not in the list: its sound, the finish and empty-ring steps run).
    // The last member leaving reports the result: a win at the finish staircase, a loss elsewhere.
    void RemoveMeFromCircle(engine::SceneObject& obj);
    // Start formation (only while isFirst): indices 0..5 at fixed places, standing, "idle".
    void UpdateStartPositions();
    // The lowest front members (at most maxCount - 1) step onto the wall ahead.
    void SetDownPositions(int maxCount);

    // Finish sequence.
    // The remaining members walk to their celebration places: the finish platform's position (the
    // object tagged "FinishWin") plus entry min(i, last) of winPositions for member i; they dance and
    // leave the list (the first is also detached from the ring). No block is lit, nothing is reported.
    // The camera pulls back (finishMultiplier 5, playerOffset 30).
    void SetHumanToFinish();
    // A win: "income" = (finishCounter / 10 + 1) x the money picked up (at least 1) and
    // "moneyMultiplier" = finishCounter / 10 + 1, both floats; the run stops; fade to "Win".
    void SetWin();
    // A loss: a lose sound; "income" = the money picked up (int), credited to "money"; the earned
    // currency reported as "LoseLevel" / "level_lose_" + the one-based level in four digits;
    // "lastProgress" = the wheel's z / the level length (0 when the length is unknown); the run stops;
    // 1 s later fade to "Lose".
    void SetLose();
    // Waits 4 s, then SetWin.
    engine::Routine SetWinAnimation();
    // Waits 1 s, then fades to "Lose".
    engine::Routine loseWaiter();

private:
    engine::Routine checkNewRadius();
    // The fraction of the level the wheel has covered, for "lastProgress".
    float Progress() const;
    MainController* Controller() const;
};
