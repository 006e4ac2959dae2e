// The older A/B mechanisms: the clock-based grouping of ABManager_Old with its stored "GroupID" and the
// next-group step, and ABGroupManager_Old's weighted assignment.
#include <string>
#include <thread>
#include <vector>

#include "abtest/ABGroupManager_Old.h"
#include "abtest/ABManager_Old.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/storage/Settings.h"
#include "support/GameFixture.h"

using namespace engine;
using Group = ABManager_Old::ABTESTGROUP;

namespace {

// Puts the manager's clock under the test's control: the dealt group depends on the second read,
// so a test sets that second and knows the outcome.
class ABManagerOldTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The lambda reads the field at each call, so a test may change the second even after the
        // manager exists.
        ABManager_Old::clockSecond = [this] { return second; };
    }
    void TearDown() override {
        // The hook is static while the lambda holds this fixture's address, so it must be cleared
        // before the fixture is destroyed.
        ABManager_Old::clockSecond = nullptr;
        GameFixture::TearDown();
    }
    // Replaces the template's active groups (the rest of its data stays).
    void UseActiveGroups(const std::vector<Group>& active) {
        // Instance() builds the manager from this template, so the replacement has to come before
        // a test's first Instance() call. The list is captured by value because the factory runs
        // after this method has returned.
        Templates::Register(ABManager_Old::kTemplate, [active](SceneObject& root) {
            auto& m = root.AddComponent<ABManager_Old>();
            m.activeGroups = active;
            // COUNT only ends the range and gets no entry. The second field is true for the odd
            // group values.
            for (int g = 0; g < static_cast<int>(Group::COUNT); ++g)
                m.groups.push_back({static_cast<Group>(g), g % 2 == 1});
        });
    }
    // Second 47 picks the last entry both of two active groups and of three; second 0 picks the
    // first.
    int second = 47;
};

// Each row is a separate launch. Stored text counts when it is a group's name or its number;
// otherwise the clock deals. Only a missing key makes a new player: "banana" is dealt TESTA_2 as
// well, yet logs "New Player: False".
TEST_F(ABManagerOldTest, TheStoredGroupIsTakenBackOrThePlayerIsDealtAfresh) {
    struct Case {
        const char* stored; // nullptr: a new player
        Group group;
        bool newPlayerLogged;
    } cases[] = {
        {"TESTB_1", Group::TESTB_1, false},
        {"4", Group::TESTB_1, false}, // a decimal value
        {"7", Group::TESTC_1, false},
        {"banana", Group::TESTA_2, false}, // second 47 of two active groups: entry 1
        {"COUNT", Group::TESTA_2, false},  // no group
        {"8", Group::TESTA_2, false},
        {"", Group::TESTA_2, false},
        {nullptr, Group::TESTA_2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(new player)");
        // The setting is written before the manager is built, since it is read while the group is
        // first decided.
        if (c.stored)
            Settings::SetString(keys::kGroupID, c.stored);
        else
            Settings::DeleteKey(keys::kGroupID);
        Launch();
        UseActiveGroups({Group::TESTA_1, Group::TESTA_2});
        std::vector<std::string> lines;
        // The manager logs on this thread; the remote configuration's fetch may log from its own.
        const int token =
            AddLogListener([&lines, self = std::this_thread::get_id()](LogLevel, const std::string& m) {
                // The vector has no lock, so lines from other threads are dropped rather than
                // appended.
                if (std::this_thread::get_id() == self) lines.push_back(m);
            });
        // The first call of the round creates the manager and settles the group, so the listener
        // needs to surround only this line.
        ABManager_Old* m = ABManager_Old::Instance();
        // The listener refers to this round's vector and must go before the vector does.
        RemoveLogListener(token);
        ASSERT_TRUE(m);
        EXPECT_EQ(ABManager_Old::Instance(), m); // made once
        EXPECT_TRUE(m->abGroupSet);
        EXPECT_EQ(ABManager_Old::CurrentABGroup(), c.group);
        const std::string name = ABManager_Old::NameOf(c.group);
        // The setting ends up holding the group's name whatever was there before: "4" is rewritten
        // as "TESTB_1" and "banana" as "TESTA_2".
        EXPECT_EQ(Settings::GetString(keys::kGroupID, ""), name);
        EXPECT_EQ(ABManager_Old::ABGroupString(), name);
        EXPECT_EQ(m->abDebugText, "<size=60%>AB GROUP:</size>\n" + name);
        EXPECT_EQ(m->CurrentABVars().GetGroup(), c.group);
        auto logged = [&](const std::string& l) {
            return std::find(lines.begin(), lines.end(), l) != lines.end();
        };
        EXPECT_TRUE(logged("Creating AB Manager!"));
        EXPECT_TRUE(
            logged(std::string("AB GROUP INIT, New Player: ") + (c.newPlayerLogged ? "True" : "False")));
        // Compares two truths, so the line must appear for a new player and must be absent in the
        // other rows.
        EXPECT_EQ(logged("New Player! Grouping to " + name), c.newPlayerLogged);
    }
}

TEST_F(ABManagerOldTest, DealsByTheSecondOfTheClock) {
    Settings::DeleteKey(keys::kGroupID);
    second = 47; // three active groups: entry 2
    Launch();
    // No template is replaced here, so these are the game's own three active groups.
    EXPECT_EQ(ABManager_Old::Instance()->activeGroups.size(), 3u);
    EXPECT_EQ(ABManager_Old::CurrentABGroup(), Group::TESTA_3);
    second = 0;
    // Deals again although this player already has a group, and stores the new name over TESTA_3.
    EXPECT_EQ(ABManager_Old::Instance()->GroupNewPlayer(), "TESTA_1");
    EXPECT_EQ(Settings::GetString(keys::kGroupID, ""), "TESTA_1");
}

TEST_F(ABManagerOldTest, NextGroupWrapsReloadsTheGameAndThenAnnouncesIt) {
    Settings::SetString(keys::kGroupID, "TESTA_2");
    Launch();
    UseActiveGroups({Group::TESTA_1, Group::TESTA_2});
    ABManager_Old* m = ABManager_Old::Instance();
    int announced = 0;
    // The event is static and the callback refers to a local, hence the Unsubscribe at the end of
    // the test.
    const int token = ABManager_Old::OnABGroupChanged.Subscribe([&] {
        ++announced;
        // Runs inside the announcement: listeners hear of the change only when the reload is over.
        EXPECT_FALSE(SceneManager::IsLoadPending());
    });
    // The group, the setting and the debug text change at once, while the reload is merely
    // requested; the announcement waits for it.
    m->NextABGroup(); // from the last active group to the first
    EXPECT_EQ(ABManager_Old::CurrentABGroup(), Group::TESTA_1);
    EXPECT_EQ(Settings::GetString(keys::kGroupID, ""), "TESTA_1");
    EXPECT_EQ(m->abDebugText, "<size=60%>AB GROUP:</size>\nTESTA_1");
    EXPECT_TRUE(SceneManager::IsLoadPending());
    EXPECT_EQ(announced, 0);
    Frames(2);
    EXPECT_EQ(announced, 1);
    // A later load that no group change asked for must not announce again.
    LoadAndStart("Main"); // announced once only
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(ABManager_Old::Instance(), m); // the manager lives across loads

    m->SetGroup(Group::TESTC_1); // not an active group: the next is entry 0
    m->NextABGroup();
    EXPECT_EQ(ABManager_Old::CurrentABGroup(), Group::TESTA_1);
    m->NextABGroup();
    EXPECT_EQ(ABManager_Old::CurrentABGroup(), Group::TESTA_2);
    ABManager_Old::OnABGroupChanged.Unsubscribe(token);
}

TEST_F(ABManagerOldTest, NoActiveGroupCannotDealButDoesNotFail) {
    Settings::DeleteKey(keys::kGroupID);
    Launch();
    UseActiveGroups({});
    // Taken after the launch, so that only errors from building the manager are counted.
    const int errors = LogCount(LogLevel::Error);
    ABManager_Old* m = ABManager_Old::Instance();
    EXPECT_GT(LogCount(LogLevel::Error), errors);
    EXPECT_FALSE(Settings::HasKey(keys::kGroupID));
    m->NextABGroup(); // nowhere to go: the group stays
    // The reload is requested even though the group could not change.
    EXPECT_TRUE(SceneManager::IsLoadPending());
}

// ---- ABGroupManager_Old ----

class ABGroupManagerOldTest : public GameFixture {
protected:
    // Builds a manager with a single test. A variant reads name, weight, value, so {"C_1", 0, 1}
    // has weight 0 and value 1.
    ABGroupManager_Old& Make(std::vector<ABVariant_Old> variants) {
        auto& o = SceneObject::Create("ABGroupManager_Old");
        auto& m = o.AddComponent<ABGroupManager_Old>();
        m.abGroups = {{"UpdateLevel6_9", std::move(variants)}};
        return m;
    }
};

TEST_F(ABGroupManagerOldTest, StoredNamesWinAndUnknownOnesGiveNothing) {
    Launch();
    auto& m = Make({{"C_Control", 1, 0}, {"C_1", 0, 1}});
    EXPECT_EQ(ABGroupManager_Old::Instance.get(), &m);
    // A test name that is not in the list gives an empty result.
    EXPECT_FALSE(m.GetCurrentABVariant("OtherTest"));
    Settings::SetString(keys::kAssignedGroupUpdateLevel6_9, "C_1");
    auto v = m.GetCurrentABVariant("UpdateLevel6_9");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->variantValue, 1); // even with weight 0
    // No variant has this name. The result is empty, and the player is not drawn anew: the stored
    // text stays.
    Settings::SetString(keys::kAssignedGroupUpdateLevel6_9, "C_9");
    EXPECT_FALSE(m.GetCurrentABVariant("UpdateLevel6_9"));
    EXPECT_EQ(Settings::GetString(keys::kAssignedGroupUpdateLevel6_9, ""), "C_9");

    // A second manager removes itself; the first stays the instance.
    auto& second = Make({});
    // Gives the second manager's removal a frame to take effect.
    Frames(1);
    EXPECT_EQ(ABGroupManager_Old::Instance.get(), &m);
    EXPECT_FALSE(SceneObject::FindFirst<ABGroupManager_Old>() == &second);
}

// Weights 1 and 3 give A one draw in four. Over 2000 draws the standard deviation is about 0.01,
// so the tolerance of 0.04 is about four of them.
TEST_F(ABGroupManagerOldTest, DrawsByWeightOnceAndRefusesWhatCannotBeDrawn) {
    Launch();
    auto& m = Make({{"A", 1, 0}, {"B", 3, 1}});
    int a = 0;
    const int players = 2000;
    for (int i = 0; i < players; ++i) {
        // Without a stored name the next request has to draw, as for a new player.
        Settings::DeleteKey(keys::kAssignedGroupUpdateLevel6_9);
        auto v = m.GetCurrentABVariant("UpdateLevel6_9");
        ASSERT_TRUE(v);
        if (v->variantName == "A") ++a;
        // Asked again: the same answer without a draw.
        Random::Seed(i);
        const auto next = Random::Range(0, 1000000);
        // Seeding again with the same number must give the same next value after the request; had
        // the request drawn, the sequence would have moved on.
        Random::Seed(i);
        EXPECT_EQ(m.GetCurrentABVariant("UpdateLevel6_9")->variantName, v->variantName);
        EXPECT_EQ(Random::Range(0, 1000000), next);
    }
    EXPECT_NEAR(static_cast<double>(a) / players, 0.25, 0.04);

    // Lists that cannot be drawn from: weights adding up to 0, a weight at the top of the int
    // range, and a negative weight.
    struct Bad {
        std::vector<ABVariant_Old> variants;
    } bad[] = {{{{"A", 0, 0}, {"B", 0, 1}}}, {{{"A", 2147483647, 0}}}, {{{"A", -5, 0}}}};
    for (const Bad& b : bad) {
        // The same manager gets a new list, because a second manager would remove itself.
        m.abGroups = {{"UpdateLevel6_9", b.variants}};
        Settings::DeleteKey(keys::kAssignedGroupUpdateLevel6_9);
        const int errors = LogCount(LogLevel::Error);
        EXPECT_FALSE(m.GetCurrentABVariant("UpdateLevel6_9"));
        // The count is taken afresh for each list, so each refusal must log exactly one error, and
        // nothing may be stored.
        EXPECT_EQ(LogCount(LogLevel::Error), errors + 1);
        EXPECT_FALSE(Settings::HasKey(keys::kAssignedGroupUpdateLevel6_9));
    }
}

} // namespace
