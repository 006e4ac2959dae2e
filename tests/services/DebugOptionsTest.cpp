// The debug options in the real game: registration after the first scene, the actions behind the
// panel's buttons, and the panel's fields, which never store a value outside their range.
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/services/DebugPanel.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "services/DebugOptions.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

class DebugOptionsTest : public GameFixture {
protected:
    // Dereferences the current container without a check, so a test must call Launch() before
    // using it.
    DebugOptions& options() { return *DebugOptions::Current(); }
    std::string LevelLabel() { return Get<MainController>().levelNumberText->text; }
};

TEST_F(DebugOptionsTest, RegisteredOnceAfterTheFirstSceneWithItsOptionsByCategory) {
    Launch();
    DebugOptions* first = DebugOptions::Current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->selectedLevel, 1);
    EXPECT_EQ(first->selectedFPS, 1);
    EXPECT_TRUE(DebugPanel::IsRegistered(DebugOptions::kPanelName));
    EXPECT_FALSE(DebugPanel::IsVisible()); // nobody sees it before asking for it

    struct Listed {
        std::string category, name;
        bool field;
        // Compared for fields only; the 0, 0, 1 given for buttons is never checked.
        int min, max, step;
    };
    const std::vector<Listed> expected = {
        {"Debug Menu", "ShowMediationDebugger", false, 0, 0, 1},
        {"Debug Menu", "AddFreeCash_1000", false, 0, 0, 1},
        {"Level Select", "SelectLevel", true, 1, 150, 1},
        {"Level Select", "C_Controller", false, 0, 0, 1},
        {"Level Select", "C_1", false, 0, 0, 1},
        {"Level Select", "StartLevel", false, 0, 0, 1},
        {"Set FPS", "SelectFPS", true, 1, 60, 1},
        {"Set FPS", "SetThisFPS", false, 0, 0, 1},
    };
    // Items are matched by index, so the order of registration is part of what is checked, and the
    // size must agree before the loop indexes both lists.
    const auto items = DebugPanel::Items();
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(items[i].category, expected[i].category);
        EXPECT_EQ(items[i].name, expected[i].name);
        EXPECT_EQ(items[i].kind == DebugOption::Kind::Integer, expected[i].field);
        if (expected[i].field) {
            EXPECT_EQ(items[i].min, expected[i].min);
            EXPECT_EQ(items[i].max, expected[i].max);
            EXPECT_EQ(items[i].step, expected[i].step);
        }
    }

    // Scene loads leave the one container in place, values and all.
    first->selectedLevel = 7;
    LoadAndStart("Main");
    EXPECT_EQ(DebugOptions::Current(), first);
    // The 7 was written straight to the member, so reading it here shows that the panel asks the
    // live container instead of keeping its own copy.
    EXPECT_EQ(DebugPanel::Value("SelectLevel"), 7);
}

TEST_F(DebugOptionsTest, StartLevelStoresTheZeroBasedLevelAndReloadsTheGame) {
    struct Case {
        int selected;
        bool starts;
        // Zero-based, while the label counts from one: selecting 150 stores 149 and shows 150. A
        // refused start leaves the 5 set below, shown as 6.
        int storedLevel;
        const char* label;
    } cases[] = {
        {0, false, 5, "关卡 6"}, // nothing happens
        {-3, false, 5, "关卡 6"},
        {1, true, 0, "关卡 1"},
        {150, true, 149, "关卡 150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        Settings::SetInt(keys::kLevel, 5);
        Launch();
        DebugPanel::Show();
        // A stopped clock makes both outcomes visible: an accepted start must set the scale back
        // to 1, a refused one must leave it at 0.
        Time::SetScale(0); // over the settings panel
        options().selectedLevel = c.selected;
        options().StartLevel();
        // Read before any frame runs, while an accepted load is still waiting.
        EXPECT_EQ(SceneManager::IsLoadPending(), c.starts);
        EXPECT_EQ(Time::scale(), c.starts ? 1.0f : 0.0f);
        // A refused start has left the scale at 0; put it back before running frames.
        Time::SetScale(1);
        EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), c.storedLevel);
        EXPECT_EQ(DebugPanel::IsVisible(), !c.starts);
        // Lets a pending load finish, so the label read next belongs to the reloaded scene.
        Frames(2);
        EXPECT_EQ(LevelLabel(), c.label);
        // Refused cases leave the panel open, which must not carry over into the next case.
        DebugPanel::Hide();
    }
}

TEST_F(DebugOptionsTest, GroupButtonsStoreTheGroupThenStartTheLevel) {
    struct Case {
        // A pointer to member lets one loop body press either button.
        void (DebugOptions::*button)();
        // The stored name can differ from the button's: C_Controller stores "C_Control".
        const char* group;
        int selected;
        bool starts;
        const char* version;
    } cases[] = {
        {&DebugOptions::C_1, "C_1", 150, true, "Version 1"},
        {&DebugOptions::C_Controller, "C_Control", 42, true, "Version 0"},
        {&DebugOptions::C_1, "C_1", 0, false, ""}, // the group is stored even when no level starts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        Settings::SetInt(keys::kLevel, 3);
        Launch();
        options().selectedLevel = c.selected;
        (options().*c.button)();
        EXPECT_EQ(Settings::GetString(keys::kAssignedGroupUpdateLevel6_9, ""), c.group);
        EXPECT_EQ(SceneManager::IsLoadPending(), c.starts);
        // Without a reload there is no new label or version to look at.
        if (!c.starts) continue;
        // The selection is stored one lower, so 42 becomes 41.
        EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), c.selected - 1);
        Frames(2);
        EXPECT_EQ(LevelLabel(), "关卡 " + std::to_string(c.selected));
        auto* version = SceneObject::FindByName("VersionLabel");
        ASSERT_TRUE(version);
        EXPECT_EQ(version->GetComponent<Text>()->text, c.version);
    }
}

TEST_F(DebugOptionsTest, SetThisFPSLogsAndStoresAFloat) {
    Launch();
    std::vector<std::string> lines;
    // The option logs on this thread; the remote configuration's fetch may log from its own.
    const int token =
        AddLogListener([&lines, self = std::this_thread::get_id()](LogLevel, const std::string& m) {
            // The vector has no lock, so lines from other threads are dropped here rather than
            // pushed concurrently.
            if (std::this_thread::get_id() == self) lines.push_back(m);
        });
    options().selectedFPS = 25;
    options().SetThisFPS();
    // The listener holds a reference to the local vector and must be gone before the test returns.
    RemoveLogListener(token);
    const auto stored = Settings::Find(keys::kFPSCount);
    ASSERT_TRUE(stored);
    // The selection is a whole number and is logged as one, so the stored type is checked
    // separately from the value.
    EXPECT_EQ(stored->type, Settings::Type::Float);
    EXPECT_EQ(stored->floatValue, 25.0f);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "FPS = 25"), lines.end());
}

TEST_F(DebugOptionsTest, AddFreeCashAddsAThousandFromAMissingKeyAndSaturates) {
    Launch();
    // A missing key has to count as 0, giving 1000 after the first press. The default of -1 in the
    // reads tells a missing key from a stored 0.
    Settings::DeleteKey(keys::kMoney);
    options().AddFreeCash_1000();
    EXPECT_EQ(Settings::GetInt(keys::kMoney, -1), 1000);
    options().AddFreeCash_1000();
    EXPECT_EQ(Settings::GetInt(keys::kMoney, -1), 2000);
    EXPECT_FALSE(SceneManager::IsLoadPending()); // the label follows at the next load
    // Only 10 below the limit, so adding 1000 would overflow an int; the sum must stop at INT_MAX.
    Settings::SetInt(keys::kMoney, INT_MAX - 10);
    options().AddFreeCash_1000();
    EXPECT_EQ(Settings::GetInt(keys::kMoney, -1), INT_MAX);
}

TEST_F(DebugOptionsTest, OnPropertyChangedRaisesBothFormsInOrder) {
    // A separate container, so the sender checks can tell it from the one the game registered.
    DebugOptions o;
    o.OnPropertyChanged("SelectLevel"); // no handlers: nothing to do
    std::vector<std::string> seen;
    o.PropertyChanged.Subscribe([&](DebugOptions& sender, const std::string& name) {
        EXPECT_EQ(&sender, &o);
        seen.push_back("panel " + name);
    });
    o.InterfacePropertyChangedEventHandler.Subscribe(
        [&](DebugOptions& sender, const PropertyChangedEventArgs& e) {
            EXPECT_EQ(&sender, &o);
            seen.push_back("standard " + e.PropertyName);
        });
    o.OnPropertyChanged("SelectFPS");
    o.SelectLevel(9); // the setters do not notify
    EXPECT_EQ(o.SelectLevel(), 9);
    // Exactly two entries: one per event form, the panel's first, and none from SelectLevel(9).
    EXPECT_EQ(seen, (std::vector<std::string>{"panel SelectFPS", "standard SelectFPS"}));
}

TEST_F(DebugOptionsTest, ThePanelClampsWhatIsSetOrTypedAndNeverStoresItOutOfRange) {
    Launch();
    std::vector<int> written;
    // Every value the container receives through the panel, by wrapping its field.
    auto items = DebugPanel::Items();
    for (DebugOption& o : items) {
        if (o.kind != DebugOption::Kind::Integer) continue;
        // Copied before the member is replaced, so the wrapper can still pass the value on to the
        // container.
        auto inner = o.set;
        o.set = [&written, inner](int v) {
            written.push_back(v);
            inner(v);
        };
    }
    DebugPanel::Register("Probe", {}); // a second container changes nothing of the first
    // Registering under the same name again puts the wrapped setters into use.
    DebugPanel::Register(DebugOptions::kPanelName, items);

    struct Case {
        const char* field;
        long long value;
        int stored;
    } cases[] = {
        {"SelectLevel", 42, 42},   {"SelectLevel", 0, 1},         {"SelectLevel", -100, 1},
        {"SelectLevel", 151, 150}, {"SelectLevel", INT_MAX, 150}, {"SelectFPS", 61, 60},
        {"SelectFPS", 1, 1},
    };
    for (const Case& c : cases) {
        DebugPanel::SetValue(c.field, static_cast<int>(c.value));
        EXPECT_EQ(DebugPanel::Value(c.field), c.stored) << c.field << " " << c.value;
    }

    // From the keyboard: SelectLevel is the third item.
    DebugPanel::SetValue("SelectLevel", 42);
    DebugPanel::Show();
    // The focus index is zero-based, so 2 is the third item.
    DebugPanel::SetFocus(2);
    auto keys = [](std::initializer_list<Key> ks) {
        for (Key k : ks)
            Keyboard::Press(k);
    };
    keys({Key::Digit9, Key::Digit9, Key::Digit9});
    EXPECT_TRUE(DebugPanel::IsEditing());
    EXPECT_EQ(DebugPanel::editText(), "999");
    EXPECT_EQ(options().selectedLevel, 42); // typing stores nothing yet
    // Enter stores the typed text after clamping: 999 becomes 150.
    keys({Key::Enter});
    EXPECT_EQ(options().selectedLevel, 150);
    // Stepping up at the maximum stays there.
    keys({Key::Right});
    EXPECT_EQ(options().selectedLevel, 150);
    // The typed -5 is clamped to 1 when Down moves the focus away.
    keys({Key::Minus, Key::Digit5, Key::Down}); // moving on stores what was typed
    EXPECT_EQ(options().selectedLevel, 1);
    // Up returns to SelectLevel, then the steps go 1, 2, 3 and back to 2.
    keys({Key::Up, Key::Right, Key::Right, Key::Left});
    EXPECT_EQ(options().selectedLevel, 2);
    keys({Key::Digit7, Key::Backspace, Key::Digit8, Key::Escape}); // Esc drops the typing
    EXPECT_FALSE(DebugPanel::IsEditing());
    // Esc ended only the editing; the panel itself stays open.
    EXPECT_TRUE(DebugPanel::IsVisible());
    EXPECT_EQ(options().selectedLevel, 2);
    // The range of the wider field, applied to the values of both; the tighter limit of 60 for
    // SelectFPS is checked in the table above.
    for (int v : written) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 150);
    }
    // The loop above would pass on an empty list; this proves that the wrapped setters were
    // called.
    EXPECT_FALSE(written.empty());
}

TEST(DebugPanelFitTest, SnapsToTheStepFromTheMinimumWithinTheRange) {
    DebugOption f;
    f.kind = DebugOption::Kind::Integer;
    f.min = 3;
    f.max = 20;
    // The maximum of 20 is not on a step, so the largest result is 3 + 3 * 5 = 18.
    f.step = 5; // 3, 8, 13, 18
    // The nearest step wins: 5 is 2 above 3 and 3 below 8, so it gives 3, while 6 gives 8. For 20
    // the next step would be 23, out of range, so it falls back to 18. The long long extremes
    // check that the distance from the minimum does not overflow.
    struct Case {
        long long in;
        int out;
    } cases[] = {{3, 3}, {5, 3}, {6, 8}, {17, 18}, {20, 18}, {-1000, 3}, {LLONG_MAX, 18}, {LLONG_MIN, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(DebugPanel::Fit(f, c.in), c.out) << c.in;
}

} // namespace
