/*
 * Checks how a level's track is built: from a text row of floor and trouble tokens, from a
 * ready-made level, or from weighted draws when no row can be used. A typical test stores the
 * level number, creates the builder, adjusts its fields and then runs frames; the track is laid in
 * the first frame, so fields must be set before it. Results are read back through the shared
 * fixture: piece names and centres, buildings, ring members and the generator's running totals.
 * Generated rounds are split into tokens again and replayed to check the balance that steered the
 * draws.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <unistd.h>

#include "abtest/ABManager.h"
#include "game/SettingsKeys.h"
#include "level/LevelFixture.h"
#include "platform/engine/Log.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Entry 0 is the start floor of length 10; entry 1 has length 7, entry 2 length 20 rising 3.
const std::vector<PieceDims> kFloors = {{10, 0, 0, 0.5f}, {7, 0, 4, 0.25f}, {20, 3, 6, 0.25f}};
// Both troubles carry a negative third value, so they lower the balance that the floors raise.
// Valid indices are 0..1 here and 0..2 for floors, which the out-of-range cases below rely on.
const std::vector<PieceDims> kTroubles = {{12, 0, -5, 0.5f}, {14, 0, -7, 0.5f}};

// Callers pass level 0 with a one-line table, since row 0 is the one row such a table has.
class NewMapGeneratorTest : public LevelFixture {
protected:
    // Builds level `level` from a round table holding `rows`.
    void BuildRow(int level, const std::string& table) {
        Settings::SetInt(keys::kLevel, level);
        MakeBuilder(kFloors, kTroubles, {table});
        // The build runs in this frame, so the track can be inspected as soon as the helper
        // returns.
        Frames(1);
    }
};

TEST_F(NewMapGeneratorTest, PlacesPiecesEndToEndFromMinusTen) {
    BuildRow(0, "f1 f2 t0");
    EXPECT_THAT(TrackNames(),
                ElementsAre("floor0", "floor0", "floor1", "floor2", "trouble0", "Finish", "TopFinish"));
    // Start floors centred at -5 and 5; the piece of length 7 starts at 10 and is centred 3 after it.
    EXPECT_THAT(TrackZ(), ElementsAre(-5, 5, 13, 27, 43, 49, 54));
    // The track starts at -10 and adds the lengths: 10 + 10 + 7 + 20 + 12 = 59, so it ends at 49.
    // Half of 7 is cut to 3 for the centre, but the full 7 counts towards the end.
    EXPECT_EQ(gen->currentLevelDistance, 49);
    EXPECT_EQ(gen->currentYPos, 3);
    EXPECT_EQ(gen->currentHumans, 4 + 6 - 5);
    // A row may end far short of the target: the track stops at 49 and still gets its finish
    // there.
    EXPECT_EQ(gen->targetLevelDistance, 500);
    // The finish stands on the track end, half its vertical scale up; the top-finish piece 5 beyond,
    // 1.1 below the staircase's top.
    const auto& children = track->transform.children();
    EXPECT_EQ(children[5]->position(), Vec3(0, 3 + 15, 49));
    EXPECT_EQ(children[6]->position(), Vec3(0, 3 + 30 - 1.1f, 54));
}

struct HashCase {
    // Becomes part of the test's name, so it must be unique and hold nothing but letters, digits
    // and underscores, as GoogleTest requires.
    const char* name;
    std::string row;
    std::vector<std::string> pieces; // between the start floors and the finish
};

class RoundHash : public NewMapGeneratorTest, public ::testing::WithParamInterface<HashCase> {};

TEST_P(RoundHash, PlacesTheseTokens) {
    BuildRow(0, GetParam().row);
    std::vector<std::string> expected = {"floor0", "floor0"};
    expected.insert(expected.end(), GetParam().pieces.begin(), GetParam().pieces.end());
    expected.push_back("Finish");
    expected.push_back("TopFinish");
    EXPECT_THAT(TrackNames(), ElementsAreArray(expected));
}

// A token is a floor if it has an f anywhere, otherwise a trouble if it has a t; the rest must be
// a whole number within the matching list. So ft2 is floor 2, t2 is dropped because there are two
// troubles, and f1x is dropped for its trailing letter. 99999999999 does not fit an int and is
// skipped like any other broken token.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundHash,
    ::testing::Values(
        HashCase{"DoubleSpaces", "f1 t0  f2", {"floor1", "trouble0", "floor2"}},
        HashCase{"OtherLetterSkipped", "x7 f1", {"floor1"}}, HashCase{"FAnywhereIsFloor", "ft2", {"floor2"}},
        HashCase{"SecondCellIgnored", "f1 f2,t1", {"floor1", "floor2"}},
        HashCase{"QuotedFirstCell", "\"f1 t1\",more, text", {"floor1", "trouble1"}},
        HashCase{"TrailingSpaceAsGenerated", "f1 t0 ", {"floor1", "trouble0"}},
        HashCase{"SignedNumber", "f+1 t-0", {"floor1", "trouble0"}},
        // Broken tokens are skipped; the level still gets its finish.
        HashCase{"OutOfRange", "f9 t2 f-1 f1", {"floor1"}}, HashCase{"NoNumber", "f tx f1x f1", {"floor1"}},
        HashCase{"Overflow", "f99999999999 f1", {"floor1"}}, HashCase{"NoValidToken", "hello world", {}}),
    [](const ::testing::TestParamInfo<HashCase>& p) { return std::string(p.param.name); });

// A row of 32 000 pieces would take most of a minute and a gigabyte: only the first kMaxRowPieces are
// laid, with a logged error, and the level still ends in its finish.
TEST_F(NewMapGeneratorTest, AnOverlongRowIsCutAtThePieceLimit) {
    std::string row;
    for (int i = 0; i < 32000; ++i)
        row += "f1 ";
    const int errors = LogCount(LogLevel::Error);
    BuildRow(0, row);
    EXPECT_GT(LogCount(LogLevel::Error), errors);
    const auto names = TrackNames();
    // Two start floors before the row's pieces and two finish pieces after them are not counted
    // against the limit.
    ASSERT_EQ(names.size(), 2u + NewMapGenerator::kMaxRowPieces + 2u);
    EXPECT_EQ(names[names.size() - 2], "Finish");
}

TEST_F(NewMapGeneratorTest, RowOfTheLevelIsReadAndHandmadeLevelsComeFirst) {
    std::string table;
    for (int i = 0; i < 10; ++i)
        table.append(i == 5 ? "t1" : i % 2 ? "f2" : "f1").append("\n");
    // Level 5 is past the two handmade levels and reads row 5, t1. The row index is not shifted by
    // the handmade count: 5 - 2 = 3 would pick f2 and place floor2.
    Settings::SetInt(keys::kLevel, 5);
    MakeBuilder(kFloors, kTroubles, {table});
    gen->lvlSetting.levels = {HandmadeLevel("Hand0", 123), HandmadeLevel("Hand1", 321)};
    Frames(1);
    EXPECT_THAT(TrackNames(), ElementsAre("floor0", "floor0", "trouble1", "Finish", "TopFinish"));
}

TEST_F(NewMapGeneratorTest, HandmadeLevelHoldsTheTrack) {
    Settings::SetInt(keys::kLevel, 0);
    MakeBuilder(kFloors, kTroubles, {"f1\nf1\nf1\n"});
    gen->lvlSetting.levels = {HandmadeLevel("Hand0", 123), HandmadeLevel("Hand1", 321)};
    Frames(1);
    // The handmade level replaces the row altogether: it stands at the scene root, nothing is put
    // under the track, not even start floors, and the target distance comes from the level itself.
    EXPECT_TRUE(TrackNames().empty());
    ASSERT_NE(SceneObject::FindByName("Hand0"), nullptr);
    EXPECT_EQ(SceneObject::FindByName("Hand0")->transform.parent(), nullptr);
    EXPECT_EQ(gen->targetLevelDistance, 123);
    // Buildings from height 0: y = 0 - 40 / 2 + r - 10 with r in -3..5.
    ASSERT_FALSE(buildings->transform.children().empty());
    for (Transform* b : buildings->transform.children()) {
        EXPECT_GE(b->position().y, -33);
        EXPECT_LE(b->position().y, -25);
        EXPECT_LT(b->position().z, 123 + 5);
    }
}

TEST_F(NewMapGeneratorTest, BuildingsLineBothSides) {
    BuildRow(0, "f2 f2 f2");
    // The height is read after the build because the buildings are set relative to the track's
    // final height, here three rises of 3, and not to the height beside each of them.
    const float endY = gen->currentYPos; // 9
    int near = 0, far = 0;
    for (Transform* b : buildings->transform.children()) {
        const Vec3 p = b->position();
        const float ax = std::abs(p.x);
        if (ax == 25) {
            ++far;
        } else {
            EXPECT_GE(ax, 11);
            EXPECT_LE(ax, 14);
            ++near;
        }
        EXPECT_GE(p.y, endY - 33);
        EXPECT_LE(p.y, endY - 25);
    }
    EXPECT_EQ(near, far);
    // The count follows the target distance, not the track, which ends at 70 here. In whole
    // numbers 500 / 35 = 14, and two sides make at least 28 near buildings.
    EXPECT_GE(near, 2 * (500 / 35));
}

struct FallbackCase {
    const char* name;
    int level;
    std::vector<std::string> tables;
    int variantValue; // -1: no A/B manager
    std::string label;
    // Told apart by keyHash, which stays empty when a row was read and holds the drawn tokens when
    // the round was generated.
    bool generated;
};

class Fallback : public NewMapGeneratorTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(Fallback, StillBuildsAWholeLevel) {
    const FallbackCase& c = GetParam();
    if (c.variantValue >= 0) {
        auto& ab = SceneObject::Create("AB").AddComponent<ABManager>();
        // With a single variant in the group its value decides the table index; 7 lies outside the
        // tables and falls back to table 0.
        ab.abGroups = {ABGroup{"UpdateLevel6_9", {{"V", 1, c.variantValue}}}};
    }
    Settings::SetInt(keys::kLevel, c.level);
    MakeBuilder(kFloors, kTroubles, c.tables);
    auto& label = SceneObject::Create("Label").AddComponent<Text>();
    gen->txtVersionNumber = &label;
    // One frame would be too short for the generated cases, whose finish comes a quarter of a
    // second after the pieces.
    Seconds(1);
    const auto names = TrackNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[names.size() - 2], "Finish");
    EXPECT_EQ(label.text, c.label);
    EXPECT_EQ(!gen->keyHash.empty(), c.generated);
    if (c.generated) {
        EXPECT_GE(gen->currentLevelDistance, 500);
    }
}

// Rows count from 0, so two rows serve levels 0 and 1 and level 2 has to be generated. An empty
// line still counts as a row: level 1 gets the blank one instead of sliding on to the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fallback,
    ::testing::Values(FallbackCase{"NoManager", 1, {"f1\nf1\n"}, -1, "Version 0", false},
                      FallbackCase{"VariantSelectsTable", 1, {"", "f1\nf1\n"}, 1, "Version 1", false},
                      FallbackCase{"VariantOutsideTables", 1, {"f1\nf1\n"}, 7, "Version 0", false},
                      FallbackCase{"LevelBeyondRows", 2, {"f1\nf1\n"}, -1, "Version 0", true},
                      FallbackCase{"EmptyRowIsGenerated", 1, {"f1\n\nf1\n"}, -1, "Version 0", true},
                      FallbackCase{"NegativeLevelReadsRowZero", -1, {"f1\nf2\n"}, -1, "Version 0", false},
                      FallbackCase{"NoTablesAtAll", 0, {}, -1, "Version 0", true}),
    [](const ::testing::TestParamInfo<FallbackCase>& p) { return std::string(p.param.name); });

TEST(ChooseByDraw, WeightedDraw) {
    const TemplateRef none;
    const std::vector<floorPrefab> list = {{none, 0.0f}, {none, 0.25f}, {none, 0.5f}, {none, 0.25f}};
    bool shortfall = true;
    EXPECT_EQ(NewMapGenerator::ChooseByDraw(list, 0, &shortfall), 0); // d = 0: entry 0, even with chance 0
    EXPECT_FALSE(shortfall);
    EXPECT_EQ(NewMapGenerator::ChooseByDraw(list, 1), 1);
    // Draws are compared with the summed chances times 100000, upper bound included: entry 1
    // covers 1..25000, entry 2 runs to 75000 and entry 3 to 100000.
    EXPECT_EQ(NewMapGenerator::ChooseByDraw(list, 25000), 1);
    EXPECT_EQ(NewMapGenerator::ChooseByDraw(list, 25001), 2);
    EXPECT_EQ(NewMapGenerator::ChooseByDraw(list, 99999), 3);
    // Chances that fall short of the draw: the last entry that has a chance.
    const std::vector<floorPrefab> shortList = {{none, 0.3f}, {none, 0.3f}, {none, 0.0f}};
    // The chances sum to 0.6, so 70000 lies beyond 60000. Entry 2 has chance 0 and is passed over
    // in favour of entry 1.
    EXPECT_EQ(NewMapGenerator::ChooseByDraw(shortList, 70000, &shortfall), 1);
    EXPECT_TRUE(shortfall);
    EXPECT_EQ(NewMapGenerator::ChooseByDraw({}, 5), -1);
}

// The generator draws floors while the balance is below 15 and troubles from then on.
void ExpectAlternation(const std::string& hash, const std::vector<PieceDims>& floors,
                       const std::vector<PieceDims>& troubles) {
    int humans = 0;
    for (const std::string& token : NewMapGenerator::SeparateHash(hash)) {
        const bool floor = token[0] == 'f';
        // The balance is tested before the token's own value is added. With f2 f2 f2 t0 it runs 0,
        // 6, 12, 18, so the fourth token must be a trouble; that leaves 13 and a floor must
        // follow.
        EXPECT_EQ(floor, humans < 15) << hash;
        const int i = std::stoi(token.substr(1));
        humans += floor ? floors[i].humans : troubles[i].humans;
    }
}

TEST_F(NewMapGeneratorTest, DebugGeneratorWritesEachRoundAndKeepsTheLast) {
    const auto cwd = std::filesystem::current_path();
    // rounds.txt is written to the working directory, which the whole process shares. It is put
    // back before the first assertion, so a failing ASSERT cannot leave later tests in the data
    // directory.
    std::filesystem::current_path(dataDir);
    Settings::SetInt(keys::kLevel, 0);
    MakeBuilder(kFloors, kTroubles, {"f1\n"});
    gen->isDebug = true;
    gen->counts = 3;
    Seconds(2);
    std::filesystem::current_path(cwd);

    std::ifstream in(dataDir / "rounds.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    // Collects newline-terminated lines alone; an unfinished tail would be left out and show up in
    // the checks below.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(text.back(), '\n');
    for (const std::string& line : lines) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), ' ');
        ExpectAlternation(line, kFloors, kTroubles);
    }
    EXPECT_EQ(gen->current, 3);
    // Only the third round's track stays: its two start floors, its pieces and its finish.
    const auto names = TrackNames();
    // The 4 extra names are the two start floors, Finish and TopFinish.
    EXPECT_EQ(names.size(), NewMapGenerator::SeparateHash(lines[2]).size() + 4);
    EXPECT_EQ(names.back(), "TopFinish");
    EXPECT_EQ(gen->keyHash, lines[2]);
}

TEST_F(NewMapGeneratorTest, GeneratorPlacesTheFinishAQuarterSecondLater) {
    Settings::SetInt(keys::kLevel, 3);
    // The table has one row, so level 3 finds none and the round is generated.
    MakeBuilder(kFloors, kTroubles, {"f1\n"});
    Frames(1);
    EXPECT_GE(gen->currentLevelDistance, 500);
    EXPECT_EQ(TrackNames().back().rfind("floor", 0) == 0 || TrackNames().back().rfind("trouble", 0) == 0,
              true);
    Seconds(0.3);
    EXPECT_EQ(TrackNames().back(), "TopFinish");
    ExpectAlternation(gen->keyHash, kFloors, kTroubles);
}

// Pieces that add no length are placed and the draws go on while others can lengthen the track; only
// lists where nothing lengthens end the round short, with its finish.
TEST_F(NewMapGeneratorTest, PiecesThatDoNotLengthenAreDrawnPast) {
    struct Case {
        std::vector<PieceDims> floors, troubles;
        bool reachesTarget;
    };
    // In the second case only a trouble of length 12 lengthens the track, and troubles are not
    // drawn until floors worth 1 each have raised the balance to 15. Many pieces in a row may
    // therefore add no length without the round being stuck.
    for (const Case& c :
         {Case{{{10, 0, 0, 0.5f}, {0, 0, 1, 0.5f}}, {{0, 0, -1, 1.0f}}, true},
          Case{{{0, 0, 0, 0.5f}, {0, 0, 1, 0.5f}}, {{0, 0, -1, 0.5f}, {12, 0, -1, 0.5f}}, true},
          Case{{{0, 0, 0, 0.5f}, {0, 0, 1, 0.5f}}, {{0, 0, -1, 1.0f}}, false}}) {
        SCOPED_TRACE(c.reachesTarget);
        // Gives each case a fresh scene inside one test. GoogleTest has already called SetUp and
        // will call TearDown at the end, so this order keeps the calls paired.
        TearDown();
        SetUp();
        Settings::SetInt(keys::kLevel, 3);
        MakeBuilder(c.floors, c.troubles, {""});
        Seconds(1);
        EXPECT_EQ(TrackNames().back(), "TopFinish");
        EXPECT_EQ(gen->currentLevelDistance >= 500, c.reachesTarget) << gen->currentLevelDistance;
    }
}

TEST_F(NewMapGeneratorTest, RingRebuiltWithStartUnits) {
    Settings::SetInt(keys::kUpUnitsLevel, 4);
    BuildRow(0, "f1");
    // The ring holds the stored level plus one: 4 gives 5 members, 5 gives 6.
    EXPECT_EQ(ring->myParticles.size(), 5u);
    std::vector<SceneObject*> before;
    for (auto& m : ring->myParticles)
        before.push_back(m.get());
    Settings::SetInt(keys::kUpUnitsLevel, 5);
    // Called directly with no frame run before the checks: the old members are then marked for
    // destruction but can still be read through the raw pointers.
    gen->GenerateCharacters();
    EXPECT_EQ(ring->myParticles.size(), 6u);
    for (SceneObject* old : before)
        EXPECT_TRUE(old->IsDestroyPending());
    for (auto& m : ring->myParticles)
        EXPECT_EQ(m->transform.parent(), &ring->transform());
    // A stored level outside 0..5 counts as missing, as the upgrade panel reads it: one member.
    for (int bad : {-3, 9}) {
        Settings::SetInt(keys::kUpUnitsLevel, bad);
        gen->GenerateCharacters();
        EXPECT_EQ(ring->myParticles.size(), 1u) << bad;
    }
}

TEST_F(NewMapGeneratorTest, PiecesVanishFiftyUnitsBehindTheWheel) {
    BuildRow(0, "f1");
    SceneObject& wheel = SceneObject::Create("Wheel");
    // A Ref turns false once its object is destroyed, so it can be tested afterwards where a raw
    // pointer would dangle.
    Ref<SceneObject> first = &track->transform.children()[0]->object(); // centred at -5
    for (Transform* t : track->transform.children())
        if (auto* c = t->object().GetComponent<FloorConfig>()) c->circleTransform = &wheel;
    // Exactly 50 ahead of the piece at -5, which still stays. At 45.1 the gap is 50.1 and it goes,
    // while the second start floor, centred at 5, is 40.1 behind and remains.
    wheel.transform.SetPosition(Vec3(0, 0, 45));
    Frames(3);
    EXPECT_TRUE(first);
    wheel.transform.SetPosition(Vec3(0, 0, 45.1f));
    Frames(3);
    EXPECT_FALSE(first);
    EXPECT_THAT(TrackNames(), ElementsAre("floor0", "floor1", "Finish", "TopFinish"));
}

TEST_F(NewMapGeneratorTest, ChangeRoundsVariantsStoresAndReloads) {
    SceneManager::ClearRegistry();
    int builds = 0;
    // Stands in for the real scene and counts its builds. BuildRow does not go through the
    // registry, so the count of 1 comes from the reload alone.
    SceneManager::Register("Main", [&](Scene&) { ++builds; });
    BuildRow(0, "f1");
    gen->ChangeRoundsVariants(1);
    Frames(1);
    EXPECT_EQ(Settings::GetInt(keys::kRoundsVariantKey, -1), 1);
    EXPECT_EQ(builds, 1);
}

TEST_F(NewMapGeneratorTest, BalancedValidationNormalisesChances) {
    MakeBuilder({{10, 0, 0, 2}, {10, 0, 0, 6}}, {{10, 0, 0, 0}, {10, 0, 0, 0}});
    gen->isBalanced = true;
    gen->OnValidate();
    // Each chance is divided by its list's sum: 2 / 8 and 6 / 8. The two lists are scaled
    // separately, and a sum of 0 would mean dividing by zero.
    EXPECT_FLOAT_EQ(gen->floorCollection[0].chance, 0.25f);
    EXPECT_FLOAT_EQ(gen->floorCollection[1].chance, 0.75f);
    EXPECT_EQ(gen->troubleCollection[0].chance, 0); // a sum of 0 is left alone
}

} // namespace
