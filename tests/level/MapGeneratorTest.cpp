// The streaming three-lane generator: level start, obstacle sizes from the people count, plain floors
// while people are few, trampolines, drops of the whole track, clean-up behind the wheel and the
// finish at the target length. The game's own generator templates are used.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "content/GeneratedLevel.h"
#include "content/LevelPieces.h"
#include "level/BrickController.h"
#include "level/MapGenerator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/HeadlessGame.h"
#include "wheel/CirlceMover.h"
#include "wheel/ParticleController.h"

using namespace engine;

namespace {

// The generator with its steps in reach.
class TestGenerator : public MapGenerator {
public:
    using MapGenerator::changedAt;
    using MapGenerator::changedAt_3;
    using MapGenerator::DropAllowed;
    using MapGenerator::GenerateFall;
    using MapGenerator::GenerateFloor;
    using MapGenerator::GenerateTrampoline;
    using MapGenerator::GenerateWall;
    using MapGenerator::LevelLanes;
    using MapGenerator::MiddleGeneration;
    using MapGenerator::MiddleGeneration_2;
    using MapGenerator::MiddleGeneration_3;
    using MapGenerator::SetFall;
    using MapGenerator::UpdateDebris;
};

class MapGeneratorTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        PhysicsWorld::Install();
        content::RegisterPieceTemplates();
        content::RegisterGeneratorTemplates();
        wheel = &SceneObject::Create("wheel");
        // A stand-in that only carries the speed the generator reads: disabled, it never starts or
        // moves, so it needs none of a real wheel's scene references.
        mover = &wheel->AddComponent<CirlceMover>();
        mover->SetEnabled(false);
        world = &SceneObject::Create("world");
        gen = &SceneObject::Create("generator").AddComponent<TestGenerator>();
        gen->crclMain = wheel;
        gen->world = world;
        gen->floorPrefab = Templates::Get("gen/Floor");
        gen->fallPrefab = Templates::Get("gen/Fall");
        gen->wallPrefab = Templates::Get("gen/Wall");
        gen->trampolinePrefab = Templates::Get("gen/Trampoline");
        gen->moneyPrefab = Templates::Get("gen/Money");
        gen->humanPrefab = content::PersonTemplate();
        gen->finishPrefab = Templates::Get("Finish");
        gen->topFinish = Templates::Get("TopFinish");
        gen->buildingPrefab = Templates::Get("Building");
        logToken = AddLogListener([this](LogLevel, const std::string& line) { log.push_back(line); });
        Frames(1);
    }
    void TearDown() override {
        RemoveLogListener(logToken);
        HeadlessGame::TearDown();
    }
    // Lane ends and heights set by hand, for the single steps.
    void Lanes(float left, float middle, float right, float y = 0) {
        gen->currentLevelDistance = left;
        gen->currentLevelDistance_2 = middle;
        gen->currentLevelDistance_3 = right;
        gen->currentYLevel = gen->currentYLevel_2 = gen->currentYLevel_3 = y;
    }
    std::vector<SceneObject*> Made(const std::string& tag) const {
        std::vector<SceneObject*> out;
        for (Transform* t : world->transform.children())
            if (t->object().tag == tag) out.push_back(&t->object());
        return out;
    }
    void SetWheelZ(float z) { wheel->transform.SetPosition({0, 1, z}); }

    SceneObject* wheel = nullptr;
    CirlceMover* mover = nullptr;
    SceneObject* world = nullptr;
    TestGenerator* gen = nullptr;
    std::vector<std::string> log;
    int logToken = 0;
};

// With both walls and falls enabled the problem threshold is 5; with one kind or neither it is 10.
// The four cases share one generator, so each begins by emptying the world and the lists left by
// the case before.
TEST_F(MapGeneratorTest, NewLevelStartsWithTheStartFloorAndBuildsAhead) {
    struct Case {
        bool walls, falls;
        int threshold;
    };
    for (const Case& c :
         {Case{true, true, 5}, Case{true, false, 10}, Case{false, true, 10}, Case{false, false, 10}}) {
        SCOPED_TRACE(testing::Message() << c.walls << c.falls);
        // Destroy is deferred, so the child list stays intact during this loop; the frame after it
        // carries the destroys out. potencialDebris is cleared separately because its entries
        // would otherwise be counted as start floors.
        for (Transform* t : world->transform.children())
            SceneObject::Destroy(t->object());
        Frames(1);
        gen->potencialDebris.clear();
        log.clear();
        gen->GenerateNewLevel(400, 4, 3, c.walls, c.falls, true, 0.5f, false);
        EXPECT_EQ(gen->targetProblemChance, c.threshold);
        // The target is drawn around the requested 400, from 300 up to but not including 500, and
        // is a whole number.
        EXPECT_GE(gen->targetLevelDistance, 300);
        EXPECT_LT(gen->targetLevelDistance, 500);
        EXPECT_EQ(gen->targetLevelDistance, std::floor(gen->targetLevelDistance));
        // The start floor: 20 full-width floors at x 0 from z -20, then the first pass, 110 ahead.
        ASSERT_GE(gen->potencialDebris.size(), 20u);
        // Counts the first 20 floors in list order and skips other tags, since the debris list
        // mixes kinds. Their centres run -19, -17 and so on up to 19, which covers z -20 to 20
        // without gaps.
        int starts = 0;
        for (const debrisPrefab& d : gen->potencialDebris) {
            if (starts == 20 || d.obj->tag != "floor") continue;
            EXPECT_EQ(d.obj->transform.localScale().x, 9);
            EXPECT_EQ(d.obj->transform.position(), Vec3(0, 0, -19.0f + 2.0f * static_cast<float>(starts)));
            ++starts;
        }
        EXPECT_EQ(starts, 20);
        EXPECT_GE(gen->currentLevelDistance, 110);
        ASSERT_FALSE(log.empty());
        if (c.walls && c.falls) {
            EXPECT_EQ(log.front(),
                      "New level init. Level Distance = 400, human multiplier = 4, human max height = 3, "
                      "is wall enabled? = true, is fall enabled? = true, is trampoline enabled? = "
                      "true, trampoline chance = 0.5");
        }
        // Ends the repeating passes of this level, so they do not keep building into the world of
        // the next case.
        gen->StopAllRoutines();
    }
}

// The size k is the people count divided by the multiplier, rounded up: 10 people at 4 give 2.5,
// so 3. Walls are about 2k high and gaps 2k long. Placing an obstacle also lowers the count by
// roughly a tenth, 10 to 9 or 30 to 27, while 2 stays 2.
TEST_F(MapGeneratorTest, ObstacleSizeFromThePeopleCount) {
    struct Case {
        float x;
        bool wall;
        int people;
        float mult;
        int k, peopleAfter;
    };
    const Case cases[] = {
        {-3, true, 10, 4, 3, 9}, // a step up on the left lane
        {0, true, 10, 4, 3, 9},  {3, true, 2, 1, 2, 2},     {-3, false, 10, 4, 3, 9},
        {0, false, 7, 2, 4, 6},  {3, false, 30, 3, 10, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.x << (c.wall ? " wall " : " fall ") << c.people << " / " << c.mult);
        Lanes(4, 4, 4); // short of z 10: floors carry no people
        gen->availableHumans = c.people;
        gen->humanMult = c.mult;
        // A trampoline would add its own debris entry and upset the check that a wall adds exactly
        // one.
        gen->isTrampolineEn = false;
        const size_t before = gen->potencialDebris.size();
        const float h = 2.0f * static_cast<float>(c.k);
        if (c.wall) {
            gen->GenerateWall(c.x, 3);
            SceneObject* wall = gen->potencialDebris.back().obj.get();
            EXPECT_EQ(wall->tag, "wall");
            // For k = 3 the wall is 6.5 high and centred at y 3, so it reaches from -0.25 to 6.25.
            // It is one unit deep and fills z 4 to 5, which moves the lane end from 4 to 5.
            EXPECT_EQ(wall->transform.localScale(), Vec3(3, h + 0.5f, 1));
            EXPECT_EQ(wall->transform.position(), Vec3(c.x, static_cast<float>(c.k), 4.5f));
            // Each lane has its own counters: the plain name is the left lane, _2 the middle and
            // _3 the right.
            const float laneEnd = c.x < 0   ? gen->currentLevelDistance
                                  : c.x > 0 ? gen->currentLevelDistance_3
                                            : gen->currentLevelDistance_2;
            const float laneY = c.x < 0   ? gen->currentYLevel
                                : c.x > 0 ? gen->currentYLevel_3
                                          : gen->currentYLevel_2;
            EXPECT_EQ(laneEnd, 5);
            // In these cases the left lane climbs onto its wall and continues at height h, while a
            // wall on the middle or right lane leaves the lane height at 0.
            EXPECT_EQ(laneY, c.x < 0 ? h : 0);
            EXPECT_EQ(gen->potencialDebris.size(), before + 1);
        } else {
            // The gap starts at the lane end and is centred k beyond it: with k = 3 it spans z 4
            // to 10 and its centre is 7. The gap is taken from the return value because the first
            // new debris entry is the floor behind it.
            SceneObject* fall = gen->GenerateFall(c.x, 3);
            ASSERT_NE(fall, nullptr);
            EXPECT_EQ(fall->tag, "fall");
            EXPECT_EQ(fall->transform.localScale().z, h);
            EXPECT_EQ(fall->transform.position(), Vec3(c.x, 0, 4 + static_cast<float>(c.k)));
            // The floor beyond it, then one more unit.
            SceneObject* floor = gen->potencialDebris[before].obj.get();
            EXPECT_EQ(floor->tag, "floor");
            EXPECT_EQ(floor->transform.position().z, 4 + h + 1);
            const float laneEnd = c.x < 0   ? gen->currentLevelDistance
                                  : c.x > 0 ? gen->currentLevelDistance_3
                                            : gen->currentLevelDistance_2;
            EXPECT_EQ(laneEnd, 4 + h + 1);
        }
        // The next obstacle is sized from the reduced count, so 7 people at multiplier 2 give k =
        // 4 now and, with 6 left, 3 afterwards.
        EXPECT_EQ(gen->ObstacleK(), static_cast<int>(std::ceil(static_cast<float>(c.peopleAfter) / c.mult)));
        EXPECT_EQ(gen->availableHumans, c.peopleAfter);
    }
}

// Two people are too few for an obstacle and three are enough. Starting the lanes at -100 leaves
// room for 20 rounds of short floors.
TEST_F(MapGeneratorTest, FewPeopleGivePlainFloors) {
    gen->isWallEn = gen->isFallEn = true;
    gen->targetProblemChance = 300; // every draw would place an obstacle if people allowed it
    gen->humanMult = 1;
    Lanes(-100, -100, -100);
    for (int i = 0; i < 20; ++i) {
        // Set again each round so that nothing a step does to the count can carry over and let an
        // obstacle in.
        gen->availableHumans = 2;
        gen->MiddleGeneration();
        gen->MiddleGeneration_2();
        gen->MiddleGeneration_3();
    }
    EXPECT_TRUE(Made("wall").empty());
    EXPECT_TRUE(Made("fall").empty());
    // Width 3 is a single lane; the full-width floors of the start and the last stretch are 9
    // wide.
    for (SceneObject* f : Made("floor"))
        EXPECT_EQ(f->transform.localScale().x, 3);
    EXPECT_GE(Made("floor").size(), 60u);
    // With three people the first step of the left lane is a gap across the track (one obstacle).
    gen->availableHumans = 3;
    gen->MiddleGeneration();
    const auto falls = Made("fall");
    // A gap across the track is three falls, one per lane, and each lists the other two as
    // friends.
    ASSERT_EQ(falls.size(), 3u);
    for (SceneObject* f : falls) {
        EXPECT_EQ(f->GetComponent<BrickController>()->myFriends.size(), 2u);
    }
}

TEST_F(MapGeneratorTest, TrampolineInFrontOfAnObstacle) {
    struct Case {
        bool enabled;
        float wheelZ, chance;
        bool made;
    };
    // One condition fails in each negative case: the wheel is at exactly 100, which is not yet far
    // enough, the chance is 0, or trampolines are switched off. Chances of 0 and 1 keep the random
    // draw from deciding the result.
    for (const Case& c : {Case{true, 100, 1, false}, Case{true, 101, 1, true}, Case{true, 150, 0, false},
                          Case{false, 150, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << c.wheelZ << " " << c.chance);
        // DestroyNow rather than Destroy, because Made would still count a pad that is waiting for
        // the end of the frame.
        for (SceneObject* t : Made("trampoline"))
            SceneObject::DestroyNow(*t);
        gen->isTrampolineEn = c.enabled;
        gen->trampolineChance = c.chance;
        SetWheelZ(c.wheelZ);
        Lanes(40, 40, 50);
        gen->GenerateTrampoline(3, 3, 2);
        const auto pads = Made("trampoline");
        ASSERT_EQ(pads.size(), c.made ? 1u : 0u);
        if (c.made) {
            // The pad stands on the right lane at its x and height, 7 units short of that lane's
            // end at 50.
            EXPECT_EQ(pads[0]->transform.position(), Vec3(3, 3, 43));
        }
    }
}

TEST_F(MapGeneratorTest, DropOfTheWholeTrack) {
    mover->linearSpeed = 20;
    Lanes(10, 14, 12, 5);
    // Falling 20 takes about 2.02 seconds, in which the wheel covers about 40.4 at speed 20. Less
    // 10 and truncated that is 30, so the lanes resume at 14 + 30 = 44 and two floors of length 2
    // bring them to 48. The height goes from 5 to -15.
    gen->SetFall(20);
    // The lanes first catch up with the furthest (14), then advance by 20 * sqrt(40 / 9.81) - 10,
    // a little over 30, truncated, and get two floors each.
    EXPECT_EQ(gen->currentLevelDistance, 48);
    EXPECT_EQ(gen->currentLevelDistance_2, 48);
    EXPECT_EQ(gen->currentLevelDistance_3, 48);
    EXPECT_EQ(gen->currentYLevel, -15);
    EXPECT_EQ(gen->currentYLevel_3, -15);
    int low = 0;
    for (SceneObject* f : Made("floor"))
        if (f->transform.position().y == -15) {
            ++low;
            EXPECT_GE(f->transform.position().z, 44);
        }
    // Two floors on each of three lanes.
    EXPECT_EQ(low, 6);
}

// A left lane stands at most 12 (the depth of a floor's column) above the others, so a wheel beside
// it meets the column's side and cannot roll in under it: a wall that would raise it further first
// brings it down to them, and a wall higher than 12 is no step at all.
TEST_F(MapGeneratorTest, ALeftLaneStepsUpAtMostTheColumnDepth) {
    struct Case {
        float raised; // the left lane above the others before the wall
        int k;
        float wallBase, after;
    };
    for (const Case& c :
         {Case{0, 3, 0, 6}, Case{6, 3, 6, 12}, Case{8, 3, 0, 6}, Case{0, 7, 0, 0}, Case{4, 7, 4, 4}}) {
        SCOPED_TRACE(testing::Message() << c.raised << " + " << 2 * c.k);
        Lanes(30, 31, 31);
        gen->currentYLevel = c.raised;
        gen->availableHumans = c.k;
        gen->humanMult = 1;
        gen->isTrampolineEn = false;
        gen->GenerateWall(MapGenerator::kLeft, 3);
        SceneObject* wall = gen->potencialDebris.back().obj.get();
        EXPECT_EQ(wall->transform.position().y, c.wallBase + static_cast<float>(c.k));
        EXPECT_EQ(gen->currentYLevel, c.after);
        EXPECT_EQ(gen->currentYLevel_2, 0);
    }
}

// A gap across the track lies at one height: a raised left lane comes down to the others first, so
// no lane's gap piece hangs over a hole beside a lower lane.
TEST_F(MapGeneratorTest, AGapAcrossTheTrackLiesAtOneHeight) {
    gen->isFallEn = true;
    gen->isTrampolineEn = false;
    gen->targetProblemChance = 400; // the gap's draw always succeeds
    gen->availableHumans = 9;
    gen->humanMult = 3;
    Lanes(40, 41, 42);
    gen->currentYLevel = 8;
    gen->MiddleGeneration();
    const auto falls = Made("fall");
    ASSERT_EQ(falls.size(), 3u);
    for (SceneObject* f : falls)
        EXPECT_EQ(f->transform.position().y, 0) << f->transform.position().x;
    EXPECT_EQ(gen->currentYLevel, 0);
}

// No drop of the track begins while the wheel may still be in the air where its void would start:
// beside a raised lane, after a wall's top, a trampoline's throw, a step down or the last drop (the
// wheel runs at 17; it comes down h in sqrt(2 h / 9.81) s, then rolls 10 more).
TEST_F(MapGeneratorTest, NoDropWhileTheWheelMayBeInTheAir) {
    auto ends = [&](float z) {
        gen->currentLevelDistance = gen->currentLevelDistance_2 = gen->currentLevelDistance_3 = z;
    };
    EXPECT_TRUE(gen->DropAllowed());
    gen->currentYLevel = 6; // a raised left lane
    EXPECT_FALSE(gen->DropAllowed());
    ends(50);
    gen->LevelLanes(); // a step down of 6 at 50, the wheel up to 4 above it: 24.3 + 10
    EXPECT_FALSE(gen->DropAllowed());
    ends(84);
    EXPECT_FALSE(gen->DropAllowed());
    ends(85);
    EXPECT_TRUE(gen->DropAllowed());

    gen->isTrampolineEn = false;
    gen->availableHumans = 4;
    gen->humanMult = 1;
    gen->GenerateWall(MapGenerator::kMiddle, 3); // 8 high at 85, left up to 10 on, 4 above: 26.6 + 10
    ends(131);
    EXPECT_FALSE(gen->DropAllowed());
    ends(132);
    EXPECT_TRUE(gen->DropAllowed());

    gen->isTrampolineEn = true;
    gen->trampolineChance = 1;
    SetWheelZ(101);
    gen->GenerateTrampoline(MapGenerator::kRight, 3, 0); // the pad at 125: its throw, then 10
    ASSERT_EQ(Made("trampoline").size(), 1u);
    ends(234);
    EXPECT_FALSE(gen->DropAllowed());
    ends(235);
    EXPECT_TRUE(gen->DropAllowed());

    mover->linearSpeed = 17;
    gen->SetFall(20); // the edge at 235, the wheel falling 20 and up to 4 more: 37.6 + 10
    EXPECT_FALSE(gen->DropAllowed());
    ends(282);
    EXPECT_FALSE(gen->DropAllowed());
    ends(283);
    EXPECT_TRUE(gen->DropAllowed());
}

// A wall stands at least 10 beyond where its lane last changed height (a step, a step down or a
// drop's landing), so the wheel is back on the lane when it meets it, and never beside a higher lane.
TEST_F(MapGeneratorTest, AWallStandsClearOfTheLastStep) {
    gen->isWallEn = true;
    gen->isTrampolineEn = false;
    gen->targetProblemChance = 300; // every wall draw succeeds
    gen->humanMult = 1;
    struct Case {
        float x, end, raised; // the left lane's height above the others
        bool wall;
    };
    for (const Case& c : {Case{MapGenerator::kLeft, 49, 0, false}, Case{MapGenerator::kLeft, 50, 0, true},
                          Case{MapGenerator::kRight, 45, 0, false}, Case{MapGenerator::kRight, 50, 0, true},
                          Case{MapGenerator::kMiddle, 50, 0, true}, Case{MapGenerator::kMiddle, 50, 4, false},
                          Case{MapGenerator::kRight, 50, 4, true}}) {
        SCOPED_TRACE(testing::Message() << c.x << " at " << c.end << ", left lane " << c.raised);
        for (SceneObject* w : Made("wall"))
            SceneObject::DestroyNow(*w);
        Lanes(c.end, c.end, c.end);
        gen->currentYLevel = c.raised;
        gen->changedAt = gen->changedAt_3 = 40;
        gen->isLastFallOrWall = gen->isLastFallOrWall_2 = gen->isLastFallOrWall_3 = false;
        gen->availableHumans = 3;
        if (c.x == MapGenerator::kLeft)
            gen->MiddleGeneration();
        else if (c.x == MapGenerator::kMiddle)
            gen->MiddleGeneration_2();
        else
            gen->MiddleGeneration_3();
        EXPECT_EQ(Made("wall").size(), c.wall ? 1u : 0u);
    }
}

// A trampoline lies 7 before its lane's end, 3 long, on the lane's height: where the lane changed
// height under it (a step up within those units) it would float in front of the step, so none is made.
TEST_F(MapGeneratorTest, NoTrampolineWhereTheLaneChangedHeightUnderIt) {
    gen->isTrampolineEn = true;
    gen->trampolineChance = 1;
    gen->availableHumans = 3;
    gen->humanMult = 1;
    SetWheelZ(150);
    Lanes(40, 40, 40);
    gen->GenerateWall(MapGenerator::kLeft, 3); // a step up of 6 at 40 (its own pad stands before it)
    ASSERT_EQ(Made("trampoline").size(), 1u);
    struct Case {
        float end;
        bool made;
    };
    for (const Case& c : {Case{48, false}, Case{49.5f, true}}) {
        SCOPED_TRACE(c.end);
        for (SceneObject* t : Made("trampoline"))
            SceneObject::DestroyNow(*t);
        gen->currentLevelDistance = c.end;
        gen->GenerateTrampoline(MapGenerator::kLeft, 3, 6);
        const auto pads = Made("trampoline");
        ASSERT_EQ(pads.size(), c.made ? 1u : 0u);
        if (c.made) {
            EXPECT_EQ(pads[0]->transform.position(), Vec3(-3, 7, c.end - 7));
        }
    }
}

// Whole generated levels, laid ahead of a wheel that is moved along the track: every gap lies at one
// height across the track, every trampoline rests on its lane, and the left lane never stands more
// than 12 above the middle one.
TEST_F(MapGeneratorTest, GeneratedLayoutsHoldTogether) {
    struct Piece {
        std::string tag;
        float x, y, z, width, length;
        bool operator<(const Piece& o) const {
            return std::tie(tag, x, y, z, width, length) < std::tie(o.tag, o.x, o.y, o.z, o.width, o.length);
        }
    };
    for (int level = 0; level < 40; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        Random::Seed(100 + static_cast<std::uint64_t>(level));
        for (Transform* t : world->transform.children())
            SceneObject::Destroy(t->object());
        Frames(1);
        gen->potencialDebris.clear();
        gen->isFinishCreated = false;
        gen->GenerateNewLevel(400, 4, 4, true, true, true, 0.6f, false);
        gen->StopAllRoutines();
        mover->linearSpeed = 17;
        std::set<Piece> pieces;
        int gapsAskew = 0;
        for (float z = 0; !gen->isFinishCreated && z < 1000; z += 17) {
            SetWheelZ(z);
            gen->GenerateFullMap();
            for (Transform* t : world->transform.children()) {
                SceneObject& o = t->object();
                if (o.tag != "floor" && o.tag != "fall" && o.tag != "trampoline") continue;
                const Vec3 p = o.transform.position(), sc = o.transform.localScale();
                pieces.insert({o.tag, p.x, p.y, p.z, sc.x, sc.z});
                if (auto* brick = o.GetComponent<BrickController>())
                    for (const auto& f : brick->myFriends)
                        if (f && f->transform.position().y != p.y) ++gapsAskew;
            }
            Frames(1);
        }
        ASSERT_TRUE(gen->isFinishCreated);
        EXPECT_EQ(gapsAskew, 0);
        auto under = [&](float x, float z0, float z1, auto&& each) {
            for (const Piece& q : pieces)
                if ((q.tag == "floor" || q.tag == "fall") && std::abs(q.x - x) < q.width / 2 &&
                    q.z + q.length / 2 > z0 && q.z - q.length / 2 < z1)
                    each(q);
        };
        for (const Piece& pad : pieces) {
            if (pad.tag == "trampoline") {
                int below = 0, off = 0;
                under(pad.x, pad.z - MapGenerator::kPadHalf, pad.z + MapGenerator::kPadHalf,
                      [&](const Piece& q) {
                          ++below;
                          if (q.y != pad.y - 1) ++off;
                      });
                EXPECT_TRUE(below > 0 && off == 0) << "a pad at z " << pad.z << " is off its lane";
            }
            if (pad.tag == "floor" && pad.x == MapGenerator::kLeft) {
                under(MapGenerator::kMiddle, pad.z - 1, pad.z + 1, [&](const Piece& q) {
                    EXPECT_LE(pad.y - q.y, MapGenerator::kMaxStep) << "at z " << pad.z;
                });
            }
        }
    }
}

// With the wheel at 100, an object 20 behind is removed and one 19 behind is kept. People who have
// joined the wheel are exempt whatever their recorded z, since they travel with it.
TEST_F(MapGeneratorTest, CleanUpBehindTheWheel) {
    SetWheelZ(100);
    auto make = [&](const std::string& tag, float z, bool joined) -> SceneObject* {
        auto& o = SceneObject::Create(tag, *world);
        o.tag = tag;
        o.transform.SetPosition({0, 0, z});
        if (tag == "part") o.AddComponent<ParticleController>().isInCollection = joined;
        gen->potencialDebris.push_back({&o, z});
        return &o;
    };
    Ref<SceneObject> coin = make("money", 80, false);   // 20 behind
    Ref<SceneObject> floor = make("floor", 81, false);  // 19 behind
    Ref<SceneObject> joined = make("part", 75, true);   // with the wheel
    Ref<SceneObject> waiting = make("part", 75, false); // left behind on the track
    Ref<SceneObject> ahead = make("floor", 150, false);
    Ref<SceneObject> gone = make("money", 10, false);
    // Leaves an entry whose object is already gone, which the clean-up has to drop without
    // touching the object.
    SceneObject::DestroyNow(*gone);
    gen->UpdateDebris();
    Frames(1);
    EXPECT_FALSE(coin);
    EXPECT_TRUE(floor);
    EXPECT_TRUE(joined);
    EXPECT_FALSE(waiting);
    EXPECT_TRUE(ahead);
    // The floor, the joined person and the floor ahead remain; the coin, the waiting person and
    // the dead entry have left the list.
    EXPECT_EQ(gen->potencialDebris.size(), 3u);
}

// Fifty people with walls and falls enabled would allow obstacles, so their absence here comes
// from being close to the target of 300.
TEST_F(MapGeneratorTest, LastStretchOnlyFullWidthFloors) {
    gen->targetLevelDistance = 300;
    gen->availableHumans = 50;
    gen->isWallEn = gen->isFallEn = true;
    gen->humanMaxHeight = 2;
    Lanes(266, 270, 268);
    SetWheelZ(250);
    const size_t before = gen->potencialDebris.size();
    gen->GenerateFullMap();
    for (size_t i = before; i < gen->potencialDebris.size(); ++i) {
        SceneObject* o = gen->potencialDebris[i].obj.get();
        // Buildings, people and coins may accompany the floors and have positions of their own, so
        // they are left out of the width check.
        if (o->name.rfind("Building", 0) == 0 || o->tag == "part" || o->tag == "money") continue;
        EXPECT_EQ(o->tag, "floor");
        EXPECT_EQ(o->transform.position().x, 0);
        EXPECT_EQ(o->transform.localScale().x, 9);
    }
    EXPECT_GE(gen->currentLevelDistance, 300);
    // Full-width floors advance the lanes together, so the starting offset of 270 - 266 is still
    // there at the end.
    EXPECT_EQ(gen->currentLevelDistance_2 - gen->currentLevelDistance, 4);
}

// Plays a level by moving the wheel 17 units for each one-second pass until the finish appears.
// The limit of 1000, far beyond the highest possible target, ends the loop if it never does.
TEST_F(MapGeneratorTest, LevelPlaysToTheFinishAtTheTargetLength) {
    gen->GenerateNewLevel(400, 3, 3, true, true, true, 0.5f, false);
    const float target = gen->targetLevelDistance;
    size_t most = 0;
    for (float z = 0; !gen->isFinishCreated && z < 1000; z += 17) {
        SetWheelZ(z);
        Seconds(1); // one pass a second
        Frames(1);  // the clean-up's destroys are done at the end of the frame
        most = std::max(most, world->transform.children().size());
        for (const debrisPrefab& d : gen->potencialDebris) {
            if (!d.obj) continue;
            const auto* p = d.obj->GetComponent<ParticleController>();
            if (!p || !p->isInCollection) {
                // An object just under 20 behind survives a pass, and the wheel may then gain
                // another 17 before the next one, so 37 is the bound.
                EXPECT_LT(z - d.zPos, 20 + 17) << d.obj->name;
            }
        }
    }
    ASSERT_TRUE(gen->isFinishCreated);
    EXPECT_GE(gen->currentLevelDistance, target);
    EXPECT_LT(gen->currentLevelDistance, target + 20); // within one pass of it
    SceneObject* finish = nullptr;
    SceneObject* top = nullptr;
    for (Transform* t : world->transform.children()) {
        if (t->object().name == "Finish") finish = &t->object();
        if (t->object().name == "TopFinish") top = &t->object();
    }
    ASSERT_NE(finish, nullptr);
    ASSERT_NE(top, nullptr);
    // The lanes may end at different heights, and the finish stands on the lowest of them. Its
    // position is its centre, hence half its height is added; the top piece sits one unit below
    // the upper edge and 5 further on.
    const float h0 = std::min({gen->currentYLevel, gen->currentYLevel_2, gen->currentYLevel_3});
    const float s = finish->transform.localScale().y;
    EXPECT_EQ(finish->transform.position(), Vec3(0, h0 + s / 2, gen->currentLevelDistance));
    EXPECT_EQ(top->transform.position(), Vec3(0, h0 + s - 1, gen->currentLevelDistance + 5));
    // The number of objects stays bounded: about 130 units of track at a time.
    EXPECT_LT(most, 900u);
    // From now on a pass neither builds nor clears.
    const size_t objects = world->transform.children().size();
    SetWheelZ(target + 50);
    Seconds(2);
    EXPECT_EQ(world->transform.children().size(), objects);
}

// A multiplier of 0 is replaced by 1, as obstacle sizes divide by it.
TEST_F(MapGeneratorTest, BadMultiplierAndNoLane) {
    gen->GenerateNewLevel(400, 0, 1, false, false, false, 0, false);
    EXPECT_EQ(gen->humanMult, 1);
    // Stops the passes so that the warning counted below can come from the direct call alone.
    gen->StopAllRoutines();
    const int errors = LogCount(LogLevel::Warning);
    // The lanes are at x -3, 0 and 3, so 1.5 matches none. A floor is still returned, left at the
    // origin, and one warning is logged.
    SceneObject* floor = gen->GenerateFloor(1.5f, 3);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->transform.position(), Vec3(0));
    EXPECT_EQ(LogCount(LogLevel::Warning), errors + 1);
}

} // namespace
