/*
 * Checks how ABManager assigns variants by weight, keeps to a stored assignment, stays the one
 * instance across scene loads and measures the frame rate once. Loading "Main" builds a manager
 * and copies the fixture's groups into it, so a test changes the groups before calling Loaded().
 * Assignments are stored under "AssignedGroup_" plus the test's name; deleting that key makes the
 * next request draw as for a new player.
 */
#include <gmock/gmock.h>

#include "abtest/ABManager.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/storage/Settings.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace {

ABGroup Group(const std::string& name, std::vector<ABVariant> variants) {
    return ABGroup{name, std::move(variants)};
}

class ABManagerTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        // The registered builders are replaced for each test, since the one for "Main" captures
        // the current fixture.
        SceneManager::ClearRegistry();
        SceneManager::Register("Main", [this](Scene&) { AddManager(); });
        // Has no manager of its own, so an instance seen there must have come from an earlier
        // scene.
        SceneManager::Register("Other", [](Scene&) {});
    }
    ABManager& AddManager() {
        auto& m = SceneObject::Create("ABManager").AddComponent<ABManager>();
        m.abGroups = groups;
        return m;
    }
    // Returns the surviving instance, which after a second load of "Main" is not the manager just
    // built.
    ABManager& Loaded() {
        LoadScene("Main");
        Frames(1);
        return *ABManager::Instance;
    }
    // A variant reads name, weight, value: {"B", 3, 20} is drawn three times as often as A and
    // carries 20.
    std::vector<ABGroup> groups = {
        Group("UpdateLevel6_9", {{"C_Control", 1, 0}, {"C_1", 1, 1}}),
        Group("AB", {{"A", 1, 10}, {"B", 3, 20}}),
        Group("Zero", {{"Z1", 0, 1}, {"Z2", 0, 2}}),
    };
};

// Weights near the top of the int range are scaled down (logged) instead of taking a ticket each,
// which would need gigabytes; the proportions hold.
TEST_F(ABManagerTest, HugeWeightsAreScaledDownInProportion) {
    // 2147483647 is 3 * 715827882 + 1, so H1 should take three draws in four, and the sum of the
    // two exceeds an int. The negative weight must never be drawn.
    groups.push_back(Group("Huge", {{"H1", 2147483647, 1}, {"H2", 715827882, 2}, {"Neg", -5, 3}}));
    ABManager& m = Loaded();
    const int errors = LogCount(LogLevel::Error);
    int first = 0;
    const int players = 1000;
    for (int i = 0; i < players; ++i) {
        Settings::DeleteKey("AssignedGroup_Huge");
        auto v = m.GetCurrentABVariant("Huge");
        ASSERT_TRUE(v);
        ASSERT_NE(v->variantName, "Neg");
        if (v->variantName == "H1") ++first;
    }
    EXPECT_GT(LogCount(LogLevel::Error), errors);
    // The standard deviation over 1000 draws is about 0.014, so 0.05 leaves more than three of
    // them.
    EXPECT_NEAR(static_cast<double>(first) / players, 0.75, 0.05);
}

TEST_F(ABManagerTest, WeightsOneAndThreeGiveAboutAQuarterAndStick) {
    ABManager& m = Loaded();
    int a = 0;
    const int players = 4000;
    for (int i = 0; i < players; ++i) {
        Settings::DeleteKey("AssignedGroup_AB");
        auto v = m.GetCurrentABVariant("AB");
        ASSERT_TRUE(v);
        if (v->variantName == "A") ++a;
        EXPECT_EQ(Settings::GetString("AssignedGroup_AB"), v->variantName);
    }
    EXPECT_NEAR(static_cast<double>(a) / players, 0.25, 0.03);

    // A stored assignment is given again without a draw (the random source does not move).
    const std::string first = m.GetCurrentABVariant("AB")->variantName;
    // The bits taken after the request must equal the first bits after seeding with 77 again,
    // which holds only if the request drew nothing.
    Random::Seed(77);
    const auto again = m.GetCurrentABVariant("AB");
    const auto next = Random::NextBits();
    Random::Seed(77);
    EXPECT_EQ(Random::NextBits(), next);
    EXPECT_EQ(again->variantName, first);
}

TEST_F(ABManagerTest, StoredNames) {
    ABManager& m = Loaded();
    // A stored name wins even when its weight is 0.
    Settings::SetString("AssignedGroup_Zero", "Z2");
    auto z = m.GetCurrentABVariant("Zero");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->variantValue, 2);

    Settings::SetString(keys::kAssignedGroupUpdateLevel6_9, "C_1");
    EXPECT_EQ(m.GetCurrentABVariant("UpdateLevel6_9")->variantValue, 1);

    // An unknown stored name gives nothing and stays stored.
    Settings::SetString(keys::kAssignedGroupUpdateLevel6_9, "C_2");
    EXPECT_FALSE(m.GetCurrentABVariant("UpdateLevel6_9"));
    EXPECT_EQ(Settings::GetString(keys::kAssignedGroupUpdateLevel6_9), "C_2");

    // An unknown test gives nothing and leaves no key behind.
    EXPECT_FALSE(m.GetCurrentABVariant("NoSuchTest"));
    EXPECT_FALSE(Settings::HasKey("AssignedGroup_NoSuchTest"));
}

TEST_F(ABManagerTest, AllWeightsZeroGiveNothingStoreNothingAndLogOnce) {
    ABManager& m = Loaded();
    const int errors = LogCount(LogLevel::Error);
    EXPECT_FALSE(m.GetCurrentABVariant("Zero"));
    EXPECT_FALSE(m.GetCurrentABVariant("Zero"));
    EXPECT_FALSE(Settings::HasKey("AssignedGroup_Zero"));
    // Two requests, one error: the second is refused silently.
    EXPECT_EQ(LogCount(LogLevel::Error), errors + 1);
}

TEST_F(ABManagerTest, OneInstanceSurvivesSceneLoadsAndCopiesRemoveThemselves) {
    ABManager& first = Loaded();
    LoadScene("Main"); // builds a second manager
    // The copy removes itself within these frames, leaving one manager for the count below.
    Frames(2);
    EXPECT_EQ(ABManager::Instance.get(), &first);
    EXPECT_EQ(SceneObject::FindAll<ABManager>().size(), 1u);
    LoadScene("Other");
    Frames(2);
    EXPECT_EQ(ABManager::Instance.get(), &first);
    EXPECT_EQ(Time::targetFps(), 60);
}

TEST_F(ABManagerTest, FrameRateMeasuredOnceOverThreeSecondsOfGameTime) {
    Loaded();
    // The default of 1000 shows that nothing is stored yet.
    EXPECT_EQ(Settings::GetFloat(keys::kFPSCount, 1000), 1000);
    Seconds(1.5);
    Time::SetScale(0); // a stopped game: the measurement does not end
    Seconds(5);
    EXPECT_EQ(Settings::GetFloat(keys::kFPSCount, 1000), 1000);
    Time::SetScale(1);
    // Game time is now 1.5 + 0 + 2 = 3.5 seconds, past the three needed. Counting the stopped
    // stretch would have ended the measurement before the check above.
    Seconds(2);
    EXPECT_NEAR(Settings::GetFloat(keys::kFPSCount, 1000), 60.0f, 1.0f);
    // The measuring routine has ended and does not start over.
    EXPECT_EQ(ABManager::Instance->RunningRoutineCount(), 0);
}

TEST_F(ABManagerTest, StoredFrameRateStartsNoMeasurement) {
    // Must be stored before the manager starts, which is when it decides whether to measure.
    Settings::SetFloat(keys::kFPSCount, 45);
    ABManager& m = Loaded();
    EXPECT_EQ(m.RunningRoutineCount(), 0);
    // Longer than a measurement takes: had one run, about 60 would have replaced the 45.
    Seconds(4);
    EXPECT_EQ(Settings::GetFloat(keys::kFPSCount), 45);
}

} // namespace
