/*
 * Lays a three-lane track ahead of the wheel and clears it away behind. A level start resets the
 * lane ends, heights and chances, lays a first stretch and starts the routine that runs the
 * passes. In a pass the lane with the lowest end takes the next step, which can lay floor, a gap,
 * a wall or a drop of the whole track. The placing methods reach the lanes through LaneAt and list
 * what they place, with its z, for the clean-up. Obstacles are sized by the current people count,
 * so the order of steps shapes the level.
 */
#include "level/MapGenerator.h"

// Sections: set-up; the generation pass and the finish; lane steps; placing objects; clean-up.

#include <algorithm>
#include <cmath>

#include "level/BrickController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wiring.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "wheel/CirlceMover.h"
#include "wheel/ParticleController.h"

using namespace engine;

namespace {

const char* BoolText(bool b) {
    return b ? "true" : "false";
}

// People stand facing the oncoming wheel.
const Quat kFacingBack = AngleAxis(180.0f, Vec3(0, 1, 0));

} // namespace

// ---- set-up ----

MapGenerator::MapGenerator() {
    RegisterRoutine("CheckForNewMapPart", [this] { return CheckForNewMapPart(); });
}

void MapGenerator::ListWiring(engine::Wiring& w) const {
    w.Need("crclMain", crclMain);
    w.Need("world", world);
}

void MapGenerator::OnCreate() {
    distanceForSpawn = 110;
    isFinishCreated = false;
    potencialDebris.clear();
}

void MapGenerator::GenerateNewLevel(float targetLvlDist, float humanMultiplier, int humanMaxH,
                                    bool isWallEnabled, bool isFallEnabled, bool isTrampolineEnabled,
                                    float trampolineCh, bool isFallMoments_) {
    Log("New level init. Level Distance = " + FloatText(targetLvlDist) + ", human multiplier = " +
        FloatText(humanMultiplier) + ", human max height = " + std::to_string(humanMaxH) +
        ", is wall enabled? = " + BoolText(isWallEnabled) + ", is fall enabled? = " +
        BoolText(isFallEnabled) + ", is trampoline enabled? = " + BoolText(isTrampolineEnabled) +
        ", trampoline chance = " + FloatText(trampolineCh));
    // The negated comparison also catches NaN; ObstacleK divides by this value, so zero must not
    // get through either.
    if (!(humanMultiplier > 0) || !std::isfinite(humanMultiplier)) {
        LogError("MapGenerator: human multiplier " + FloatText(humanMultiplier) +
                 " is not positive; 1 is used");
        humanMultiplier = 1;
    }
    trampolineChance = trampolineCh;
    isTrampolineEn = isTrampolineEnabled;
    isWallEn = isWallEnabled;
    isFallEn = isFallEnabled;
    humanMaxHeight = std::max(1, humanMaxH);
    humanMult = humanMultiplier;
    isLastFallOrWall = false;
    availableHumans = 0;
    isFallMoments = isFallMoments_;

    // The start floor adds 20 steps of 2, so all three lanes end at z 20 once it is laid.
    currentLevelDistance = currentLevelDistance_2 = currentLevelDistance_3 = -20;
    currentYLevel = currentYLevel_2 = currentYLevel_3 = 0;
    changedAt = changedAt_2 = changedAt_3 = dropFreeUntil = -1e9f;
    layingDrop = false;
    targetLevelDistance = static_cast<float>(Random::Range(300, 500));
    // With both kinds on, each draw gets half the chance: a wall comes at 5 in 300 instead of 10
    // in 300.
    targetProblemChance = isWallEn && isFallEn ? 5 : 10;

    GenerateStartFloor();
    // The old routine stops first, or two of them would extend the same lanes.
    StopRoutine(routine_);
    routine_ = StartRoutine(CheckForNewMapPart());
}

void MapGenerator::GenerateStartFloor() {
    for (int i = 0; i < 20; ++i) {
        // GenerateFloor moves no lane end, so this piece across the whole track, keyed by the
        // middle lane, needs all three ends moved here to keep them equal.
        GenerateFloor(kMiddle, 9);
        currentLevelDistance += 2;
        currentLevelDistance_2 += 2;
        currentLevelDistance_3 += 2;
    }
}

Routine MapGenerator::CheckForNewMapPart() {
    for (;;) {
        GenerateFullMap();
        co_await WaitSeconds(1);
    }
}

int MapGenerator::ObstacleK() const {
    // The size rounds up: 7 people at a multiplier of 2 give 3.5, so k is 4, the obstacle measures
    // 8 and the count then drops by 4 / 3 = 1.
    return static_cast<int>(std::ceil(static_cast<float>(availableHumans) / humanMult));
}

// Hands out pointers into this generator's own fields, so a write through the lane shows in later
// reads of them. The exact comparison works because the lane positions are small whole numbers;
// where x may be no lane, test end before using the rest.
MapGenerator::Lane MapGenerator::LaneAt(float x) {
    if (x == kLeft) return {&currentLevelDistance, &currentYLevel, &isLastFallOrWall, &changedAt};
    if (x == kMiddle) return {&currentLevelDistance_2, &currentYLevel_2, &isLastFallOrWall_2, &changedAt_2};
    if (x == kRight) return {&currentLevelDistance_3, &currentYLevel_3, &isLastFallOrWall_3, &changedAt_3};
    return {nullptr, nullptr, nullptr, nullptr};
}

float MapGenerator::Gravity() const {
    const float g = std::abs(PhysicsWorld::Get().gravity().y);
    return g > 0 ? g : 9.81f;
}

void MapGenerator::LevelLanes() {
    const float low = std::min({currentYLevel, currentYLevel_2, currentYLevel_3});
    for (float x : {kLeft, kMiddle, kRight}) {
        Lane lane = LaneAt(x);
        if (*lane.y == low) continue;
        // The wheel may leave the raised end kRise above it: a lane 8 higher that ends at 100
        // counts as a fall of 12, about 26.6 of travel at gravity 9.81, so drops wait until about
        // 136.6.
        KeepDropsOff(*lane.end, *lane.y - low + kRise);
        *lane.y = low;
        *lane.changedAt = *lane.end;
    }
}

void MapGenerator::KeepDropsOff(float z, float height) {
    const float run = kRunSpeed * std::sqrt(2.0f * std::max(height, 0.0f) / Gravity());
    dropFreeUntil = std::max(dropFreeUntil, z + run + kSettle);
}

bool MapGenerator::RoomForWall(float x) {
    const Lane lane = LaneAt(x);
    if (!lane.end) return true;
    // A neighbour outside the track, such as x -6 beside the left lane, has no end and is passed
    // over.
    for (float beside : {x - 3, x + 3})
        if (const Lane next = LaneAt(beside); next.end && *next.y > *lane.y) return false;
    return *lane.changedAt <= *lane.end - kStepRun;
}

bool MapGenerator::DropAllowed() const {
    const bool level = currentYLevel == currentYLevel_2 && currentYLevel_2 == currentYLevel_3;
    return !layingDrop && level &&
           std::max({currentLevelDistance, currentLevelDistance_2, currentLevelDistance_3}) >= dropFreeUntil;
}

float MapGenerator::WheelZ() const {
    return crclMain->transform.position().z;
}

// ---- the generation pass and the finish ----

void MapGenerator::GenerateFullMap() {
    // The target is tested once a pass, not in the loop below: the loop runs on to the spawn
    // distance, so full-width floor can go past the target, and the finish waits for the next
    // pass.
    if (currentLevelDistance < targetLevelDistance) {
        while (currentLevelDistance < WheelZ() + distanceForSpawn) {
            if (targetLevelDistance - currentLevelDistance > kFinishRun) {
                const float m =
                    std::min({currentLevelDistance, currentLevelDistance_2, currentLevelDistance_3});
                // Lanes that tie for the lowest end step in the same round, the left one last.
                // Each comparison reads the end as it stands now, so a lane already moved by an
                // earlier step, as by a drop, is judged afresh.
                if (m == currentLevelDistance_3) MiddleGeneration_3();
                if (m == currentLevelDistance_2) MiddleGeneration_2();
                if (m == currentLevelDistance) MiddleGeneration();
                if (Random::Range(0, 100) <= 1) LevelLanes();
            } else {
                GenerateFloor(kMiddle, 9);
                currentLevelDistance += 2;
                currentLevelDistance_2 += 2;
                currentLevelDistance_3 += 2;
            }
            // Lane ends stay whole numbers, so the exact test works; in steps of 2 from 20 it hits
            // at 30, 40, 50.
            if (std::fmod(currentLevelDistance, 5.0f) == 0) {
                const int ranges[4][2] = {{-20, -15}, {15, 20}, {-15, -10}, {10, 15}};
                for (const auto& r : ranges) {
                    const float x = static_cast<float>(Random::Range(r[0], r[1]));
                    const float y = currentYLevel - static_cast<float>(Random::Range(35, 45));
                    SpawnBuilding(Vec3(x, y, currentLevelDistance));
                }
            }
        }
        // Clean-up runs only in passes that still build track. The finish pieces are not listed,
        // so it cannot remove them.
        UpdateDebris();
    } else if (!isFinishCreated) {
        // Set before the template is tried, so a missing one is logged once and not again in each
        // later pass.
        isFinishCreated = true;
        const float h0 = std::min({currentYLevel, currentYLevel_2, currentYLevel_3});
        if (SceneObject* finish = Make(finishPrefab)) {
            const float s = finish->transform.localScale().y;
            finish->transform.SetPosition(Vec3(0, h0 + s / 2, currentLevelDistance));
            if (SceneObject* top = Make(topFinish))
                top->transform.SetPosition(Vec3(0, h0 + s - 1, currentLevelDistance + 5));
        } else {
            LogError("MapGenerator: no finish template; the level has no finish");
        }
    }
}

// ---- lane steps ----

void MapGenerator::MiddleGeneration() {
    if (availableHumans < 3) {
        SetFloor(static_cast<int>(kLeft));
        return;
    }
    if (isFallEn) {
        // The chance is 10 in 400 with gaps alone and 5 in 400 with walls on too. A miss lays a
        // floor and goes on to the wall draw, so one step can lay both.
        if (Random::Range(0, 400) < targetProblemChance) {
            isLastFallOrWall = true;
            LevelLanes();
            // One gap across the track: the three falls are bricks of one obstacle.
            std::vector<SceneObject*> falls;
            for (float x : {kLeft, kMiddle, kRight})
                if (SceneObject* f = GenerateFall(x, 3)) falls.push_back(f);
            for (SceneObject* f : falls)
                if (auto* brick = f->GetComponent<BrickController>())
                    for (SceneObject* other : falls)
                        if (other != f) brick->myFriends.emplace_back(*other);
        } else {
            SetFloor(static_cast<int>(kLeft));
        }
    }
    if (isLastFallOrWall || !isWallEn) {
        SetFloor(static_cast<int>(kLeft));
        return;
    }
    if (Random::Range(0, 300) < targetProblemChance) {
        if (!RoomForWall(kLeft)) {
            SetFloor(static_cast<int>(kLeft));
            return;
        }
        isLastFallOrWall = true;
        GenerateWall(kLeft, 3);
    }
}

void MapGenerator::MiddleGeneration_2() {
    SideGeneration(kMiddle);
}

void MapGenerator::MiddleGeneration_3() {
    SideGeneration(kRight);
}

void MapGenerator::SideGeneration(float x) {
    // A reference to the lane's own flag: SetFloor can clear it, so the second test below sees the
    // new value, not the one from entry.
    bool& flag = *LaneAt(x).flag;
    const int lane = static_cast<int>(x);
    if (availableHumans < 3 || flag) {
        SetFloor(lane);
        return;
    }
    if (isFallEn && Random::Range(0, 300) >= targetProblemChance) SetFloor(lane);
    if (flag || !isWallEn) {
        SetFloor(lane);
        return;
    }
    if (Random::Range(0, 300) < targetProblemChance) {
        if (!RoomForWall(x)) {
            SetFloor(lane);
            return;
        }
        flag = true;
        GenerateWall(x, 3);
    }
}

void MapGenerator::SetFloor(int x) {
    if (Random::Range(0, 1000) <= 1 && DropAllowed()) {
        SetFall(10 * Random::Range(1, 3));
        return;
    }
    GenerateFloor(static_cast<float>(x), 3);
    Lane lane = LaneAt(static_cast<float>(x));
    if (!lane.end) return;
    *lane.flag = false;
    *lane.end += 2;
}

void MapGenerator::SetFall(int yDelta) {
    // The lanes are first filled up to the furthest end, so that the void does not begin earlier
    // on one that lags. With layingDrop set, each SetFloor call adds 2 and cannot start another
    // drop, so the loops end.
    const float e = std::max({currentLevelDistance, currentLevelDistance_2, currentLevelDistance_3});
    layingDrop = true; // the floors up to the edge lay no drop of their own
    while (currentLevelDistance < e)
        SetFloor(static_cast<int>(kLeft));
    while (currentLevelDistance_2 < e)
        SetFloor(static_cast<int>(kMiddle));
    while (currentLevelDistance_3 < e)
        SetFloor(static_cast<int>(kRight));
    layingDrop = false;
    // Read again because steps of 2 can overshoot: a lane at 41 filled up to 44 stops at 45.
    const float edge = std::max({currentLevelDistance, currentLevelDistance_2, currentLevelDistance_3});
    const float high = std::max({currentYLevel, currentYLevel_2, currentYLevel_3});
    currentYLevel -= static_cast<float>(yDelta);
    currentYLevel_2 -= static_cast<float>(yDelta);
    currentYLevel_3 -= static_cast<float>(yDelta);
    // The wheel lands beyond the void; no new drop until it is down.
    KeepDropsOff(edge, high - std::min({currentYLevel, currentYLevel_2, currentYLevel_3}) + kRise);

    const CirlceMover* mover = crclMain->GetComponent<CirlceMover>();
    const float v = mover ? mover->linearSpeed : 0.0f;
    if (!(std::abs(PhysicsWorld::Get().gravity().y) > 0))
        LogWarning("MapGenerator: no vertical gravity; a drop is laid as if it were 9.81");
    const float g = Gravity();
    // The void is the distance flown during the fall, less 10 so that the landing floor begins
    // early. At speed 17, a drop of 10 and gravity 9.81 this is 24.3 - 10, cut to 14. The cut
    // keeps lane ends whole.
    const float advance = std::trunc(v * std::sqrt(2.0f * static_cast<float>(yDelta) / g) - 10.0f);
    currentLevelDistance += advance;
    currentLevelDistance_2 += advance;
    currentLevelDistance_3 += advance;
    for (float x : {kRight, kMiddle, kLeft}) {
        float& end = *LaneAt(x).end;
        *LaneAt(x).changedAt = end;
        // Two steps give each lane a landing of 4; they bypass SetFloor, so no drop can be drawn
        // on it.
        for (int i = 0; i < 2; ++i) {
            GenerateFloor(x, 3);
            end += 2;
        }
    }
}

// ---- placing objects ----

SceneObject* MapGenerator::Make(const TemplateRef& t, const Quat& rotation) {
    return Spawn(t, &world->transform, Vec3(0), rotation);
}

void MapGenerator::AddDebris(SceneObject& o) {
    // The z is read now and not updated later, so an object must be in place before it is listed.
    potencialDebris.push_back({&o, o.transform.position().z});
}

void MapGenerator::WarnLane(float x) {
    if (warnedLane_) return;
    warnedLane_ = true;
    LogWarning("MapGenerator: x " + FloatText(x) + " is no lane; the object stays where its template stands");
}

SceneObject* MapGenerator::GenerateFloor(float x, float width) {
    SceneObject* floor = Make(floorPrefab);
    if (!floor) return nullptr;
    const Vec3 ts = floor->transform.localScale();
    floor->transform.SetLocalScale(Vec3(width, ts.y, ts.z));
    Lane lane = LaneAt(x);
    if (lane.end)
        floor->transform.SetPosition(Vec3(x, *lane.y, *lane.end + ts.z / 2));
    else
        WarnLane(x);
    if (currentLevelDistance > 10) {
        const int a = static_cast<int>(x - width / 2), b = static_cast<int>(x + width / 2);
        // The loop only counts draws; what is placed stands at x itself. Width 9 at x 0 runs i =
        // -3, -1, 1, three draws; width 3 at x -3 runs i = -3 alone. People come at 24 in 1000,
        // otherwise money at 39 in 1000.
        for (int i = a + 1; i < b - 1; i += 2) {
            if (Random::Range(0, 1000) >= 976)
                GenerateHuman(x, 0, Random::Range(1, humanMaxHeight + 1));
            else if (Random::Range(0, 1000) >= 961)
                GenerateMoney(x, 0);
        }
    }
    AddDebris(*floor);
    return floor;
}

SceneObject* MapGenerator::GenerateFall(float x, float width) {
    const int k = ObstacleK();
    SceneObject* fall = Make(fallPrefab);
    if (!fall) return nullptr;
    const Vec3 ts = fall->transform.localScale();
    fall->transform.SetLocalScale(Vec3(width, ts.y, static_cast<float>(2 * k)));
    Lane lane = LaneAt(x);
    if (lane.end) {
        // k is half the length and so the centre's offset: from an end of 100 with k 4, the piece
        // spans 100 to 108.
        fall->transform.SetPosition(Vec3(x, *lane.y, *lane.end + static_cast<float>(k)));
        *lane.end += static_cast<float>(2 * k);
        availableHumans -= k / 3;
        Random::Range(-width / 2, width / 2); // the pad's sideways offset (the pad keeps to its lane)
        GenerateTrampoline(x, width, *lane.y);
        *lane.flag = false;
        GenerateFloor(x, width);
        *lane.end += 1;
    } else {
        WarnLane(x);
    }
    AddDebris(*fall);
    return fall;
}

void MapGenerator::GenerateWall(float x, float width) {
    const int k = ObstacleK();
    SceneObject* wall = Make(wallPrefab);
    if (!wall) return;
    const Vec3 ts = wall->transform.localScale();
    Lane lane = LaneAt(x);
    if (lane.end) {
        const float h = static_cast<float>(2 * k);
        // A left lane stands at most kMaxStep above the others: higher, it first comes down to them.
        const bool step = x == kLeft && h <= kMaxStep;
        // With k 3 the wall is 6 high: a left lane already 6 above the lower neighbour comes to
        // exactly 12 and stays, one at 8 is levelled first.
        if (step && *lane.y - std::min(currentYLevel_2, currentYLevel_3) + h > kMaxStep) LevelLanes();
        *lane.y += h;
        availableHumans -= k / 3;
        wall->transform.SetLocalScale(Vec3(width, h + 0.5f, ts.z));
        // The lane height already holds the wall's top, so k below it is the middle; a lane that
        // is no step gets its old height back further down.
        wall->transform.SetPosition(Vec3(x, *lane.y - static_cast<float>(k), *lane.end + ts.z / 2));
        Random::Range(-width / 2, width / 2); // the pad's sideways offset (the pad keeps to its lane)
        GenerateTrampoline(x, width, *lane.y - h);
        KeepDropsOff(*lane.end + kOverWallRun, h + kRise); // down from the wall's top
        *lane.end += 1;
        if (!step)
            *lane.y -= h;
        else
            *lane.changedAt = *lane.end;
    } else {
        WarnLane(x);
    }
    AddDebris(*wall);
}

void MapGenerator::GenerateTrampoline(float x, float /*width*/, float y) {
    if (!isTrampolineEn || !(WheelZ() > 100)) return;
    const int d = Random::Range(0, 100);
    if (!(trampolineChance * 100 > static_cast<float>(d))) return;
    Lane lane = LaneAt(x);
    // The pad lies 7 before the lane end and reaches kPadHalf either way: only where the lane has
    // the height y all along it.
    if (lane.end && *lane.changedAt > *lane.end - 7 - kPadHalf) return;
    SceneObject* pad = Make(trampolinePrefab);
    if (!pad) return;
    if (lane.end) {
        pad->transform.SetPosition(Vec3(x, y + 1, *lane.end - 7));
        // Height 0 adds no fall time: a pad at 143 holds drops off until 143 + 100 + 10 = 253.
        KeepDropsOff(*lane.end - 7 + kThrowRun, 0);
    } else {
        WarnLane(x);
    }
    AddDebris(*pad);
}

void MapGenerator::GenerateHuman(float x, float zOffset, int height) {
    Lane lane = LaneAt(x);
    SceneObject* base = Make(humanPrefab, kFacingBack);
    if (!base) return;
    if (lane.end) {
        availableHumans += 1;
        base->transform.SetPosition(Vec3(x, *lane.y + 1.5f, *lane.end + zOffset));
    } else {
        WarnLane(x);
    }
    AddDebris(*base);
    // The lowest person keeps the list of those stacked above; their colliders go off, so the
    // tower is touched through the lowest one.
    auto* person = base->GetComponent<ParticleController>();
    for (int j = 1; j < height; ++j) {
        SceneObject* companion = Make(humanPrefab, kFacingBack);
        if (!companion) break;
        if (person) person->myChild.emplace_back(*companion);
        if (auto* c = companion->GetComponent<Collider>()) c->SetEnabled(false);
        if (lane.end) {
            availableHumans += 1;
            // Each companion stands 2 above the last: a tower of 3 has people at 1.5, 3.5 and 5.5
            // above the lane and adds 3 to the count.
            companion->transform.SetPosition(
                Vec3(x, *lane.y + 1.5f + 2.0f * static_cast<float>(j), *lane.end + zOffset));
        }
        AddDebris(*companion);
    }
}

void MapGenerator::GenerateMoney(float x, float zOffset) {
    SceneObject* coin = Make(moneyPrefab);
    if (!coin) return;
    Lane lane = LaneAt(x);
    if (lane.end)
        coin->transform.SetPosition(Vec3(x, *lane.y + 1.5f, *lane.end + zOffset));
    else
        WarnLane(x);
    AddDebris(*coin);
}

void MapGenerator::SpawnBuilding(const Vec3& position) {
    SceneObject* building = Make(buildingPrefab);
    if (!building) return;
    building->transform.SetPosition(position);
    AddDebris(*building);
}

// ---- clean-up ----

void MapGenerator::UpdateDebris() {
    const float w = WheelZ();
    const std::vector<debrisPrefab> all = potencialDebris;
    std::vector<debrisPrefab> kept;
    kept.reserve(all.size());
    for (const debrisPrefab& d : all) {
        SceneObject* o = d.obj.get();
        // An object destroyed elsewhere leaves an empty reference, and its entry is dropped here.
        if (!o) continue;
        if (w - d.zPos >= kBehind) {
            // A person already in the collection is kept however far back the listed z lies, and
            // is looked at again next pass. Other objects go: one listed at 80 is removed once the
            // wheel is at 100.
            const auto* person = o->tag == "part" ? o->GetComponent<ParticleController>() : nullptr;
            if (!person || !person->isInCollection) {
                SceneObject::Destroy(*o);
                continue;
            }
        }
        kept.push_back(d);
    }
    potencialDebris = std::move(kept);
}
