#pragma once
// MapGenerator: a streaming, three-lane track generator. GenerateNewLevel starts a level: a start
// floor, then a routine that, once a second, builds the track up to distanceForSpawn (110) ahead of
// the wheel and destroys what lies 20 or more behind it, until the left lane reaches
// targetLevelDistance (a draw from 300 to 499); then the finish staircase and the piece beyond it are
// placed once, on the lowest lane height, and the routine only waits.
//
// Lanes: left x = -3 (fields without suffix), middle x = 0 (suffix _2), right x = 3 (suffix _3), each
// with its own end (z) and height; a placement is keyed by the lane's exact x, and one at any other x
// is made but left where its template stands (logged). The lane that lags furthest behind is built
// next. On the way: floors of width 3 per lane (width 9 across the track at the start and in the last
// 35 units), people (single or towers up to humanMaxHeight) and money on the floors, falls across all
// three lanes and walls on one lane, both of size 2k with k = ceil(availableHumans / humanMult) (and
// availableHumans then drops by k / 3), trampolines in front of them (trampolineChance, once the wheel
// is past z 100), rare drops of the whole track by 10 or 20, and buildings far below on both sides.
// The people count availableHumans grows with every person placed. A wall on the left lane is also a
// step up: that lane stays 2k higher.
//
// Fair layouts (a track the wheel cannot pass would be a plainly wrong result), beyond the rules above:
// - a gap across the track first brings a raised left lane down to the others, or its gap piece would
//   hang over a hole beside the lower lanes;
// - the left lane stands at most kMaxStep above the others, the depth of a floor's column: a wall that
//   would raise it further first brings it down to them, and a wall higher than that is no step;
// - a wall stands at least kStepRun beyond where its lane last changed height (a wheel still climbing
//   or landing when it meets the wall is held: two steps in a row), and never beside a higher lane (a
//   wheel climbing it along the higher lane's side is held by it); a wall drawn there is a plain floor;
// - a drop of the whole track is made only where the lanes stand level (after its void a raised lane
//   would face a wheel coming from a lower one) and the wheel can no longer be in the air (a wheel
//   that reaches the void falling lands short of it): not while a drop is laid, nor within the landing
//   of the last one, nor before the wheel is down from a wall's top, a step down or a trampoline's
//   throw. A drop drawn elsewhere is a plain floor;
// - a trampoline is not placed where its lane's height changed under the pad (it would float in front
//   of a step, or lie buried in it).
//
// Template data: the floor's and fall's height and the floor's and wall's length are the templates'
// own local scale (y, z). A lane height is the centre of its floor slabs; a person stands 1.5 above it.
// People face the oncoming wheel. The three falls of one gap are one obstacle (bricks of each other).
#include <vector>

#include "level/debrisPrefab.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

class MapGenerator : public engine::Component {
public:
    MapGenerator();

    engine::Ref<engine::SceneObject> crclMain; // the wheel
    engine::Ref<engine::SceneObject> world;    // parent of every generated object
    engine::TemplateRef floorPrefab, fallPrefab, wallPrefab, humanPrefab, trampolinePrefab, moneyPrefab,
        finishPrefab, buildingPrefab, topFinish;
    float currentLevelDistance = 0, currentLevelDistance_2 = 0, currentLevelDistance_3 = 0;
    float currentYLevel = 0, currentYLevel_2 = 0, currentYLevel_3 = 0;
    float targetLevelDistance = 0;
    float distanceForSpawn = 110;
    float humanMult = 1;
    float trampolineChance = 0;
    int availableHumans = 0;
    int humanMaxHeight = 1;
    int targetProblemChance = 10;
    bool isWallEn = false, isFallEn = false, isTrampolineEn = false;
    bool isLastFallOrWall = false, isLastFallOrWall_2 = false, isLastFallOrWall_3 = false;
    bool isFinishCreated = false;
    bool isFallMoments = false; // stored; nothing reads it
    std::vector<debrisPrefab> potencialDebris;

    static constexpr float kLeft = -3, kMiddle = 0, kRight = 3;
    static constexpr float kBehind = 20;    // objects this far behind the wheel are removed
    static constexpr float kFinishRun = 35; // the last stretch: full-width floors only
    // The wheel's forward speed during a run (CirlceMover), for how far it travels while falling.
    static constexpr float kRunSpeed = 17;
    // How far a trampoline's throw carries the wheel along the track (about 60 units, up to 100 when
    // it throws the wheel into the wall behind it; measured).
    static constexpr float kThrowRun = 100;
    // How far the wheel rolls on the track after coming down before the next drop's void may begin.
    static constexpr float kSettle = 10;
    // The most a lane stands above the others: a floor's solid column reaches this far below its slab,
    // so a wheel beside a higher lane meets the column's side and cannot roll in under the lane.
    static constexpr float kMaxStep = 12;
    static constexpr float kPadHalf = 1.5f; // half the trampoline's length (the template's pad)
    // How far the wheel may be above its lane (a growing ring lifts it; it clears a wall's top by as
    // much), and how far beyond a wall it may leave the wall's top.
    static constexpr float kRise = 4, kOverWallRun = 10;
    // A wall stands at least this far beyond where its lane last changed height, so the wheel is on
    // the lane again (not still climbing, falling or landing) when it meets the wall.
    static constexpr float kStepRun = 10;

    // The wheel and the world are set by the scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnCreate() override;

    // Starts a level. `targetLvlDist` is only logged (the length is drawn); `humanMultiplier` must be
    // positive (a bad one is logged and 1 is used).
    void GenerateNewLevel(float targetLvlDist, float humanMultiplier, int humanMaxH, bool isWallEnabled,
                          bool isFallEnabled, bool isTrampolineEnabled, float trampolineCh,
                          bool isFallMoments);
    // One generation pass (the routine calls it once a second).
    void GenerateFullMap();

    // The obstacle size's k for the current people count: ceil(availableHumans / humanMult).
    int ObstacleK() const;

protected:
    // The steps of a pass, for the routine (and for tests through a subclass).
    struct Lane {
        float* end;
        float* y;
        bool* flag;
        float* changedAt; // the lane end where its height last changed
    };
    // The lane whose x is exactly `x`; end == nullptr for any other x.
    Lane LaneAt(float x);

    engine::Routine CheckForNewMapPart();
    void GenerateStartFloor();
    void MiddleGeneration();
    void MiddleGeneration_2();
    void MiddleGeneration_3();
    // The middle and right lanes' step.
    void SideGeneration(float x);
    void SetFloor(int x);
    void SetFall(int yDelta);
    engine::SceneObject* GenerateFloor(float x, float width);
    engine::SceneObject* GenerateFall(float x, float width);
    void GenerateWall(float x, float width);
    void GenerateTrampoline(float x, float width, float y);
    void GenerateHuman(float x, float zOffset, int height);
    void GenerateMoney(float x, float zOffset);
    void SpawnBuilding(const engine::Vec3& position);
    void UpdateDebris();

    // All three lane heights become the lowest of them (a raised left lane steps down at its end).
    void LevelLanes();
    // No drop begins before the wheel, in the air from height `height` above the track at z, is down
    // and has rolled kSettle.
    void KeepDropsOff(float z, float height);
    // Whether a drop drawn now is laid (otherwise the draw gives a plain floor).
    bool DropAllowed() const;
    // Whether a wall may stand at the end of lane x (kStepRun, and no higher lane beside it).
    bool RoomForWall(float x);
    float Gravity() const;

    // No drop of the track begins while the furthest lane end is short of this.
    float dropFreeUntil = -1e9f;
    bool layingDrop = false;
    float changedAt = -1e9f, changedAt_2 = -1e9f, changedAt_3 = -1e9f;

    engine::SceneObject* Make(const engine::TemplateRef& t,
                              const engine::Quat& rotation = engine::Quat(1, 0, 0, 0));
    void AddDebris(engine::SceneObject& o);
    float WheelZ() const;
    void WarnLane(float x);

private:
    bool warnedLane_ = false;
    engine::RoutineHandle routine_;
};
