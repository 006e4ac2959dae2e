// The desktop keys in the real game: Esc closes the window on top or pauses, F1 opens the debug
// options panel in debug mode only, and a script's key lines drive the panel as a tester would.
#include <string>

#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/input/Keyboard.h"
#include "platform/input/ScriptedInput.h"
#include "platform/services/DebugPanel.h"
#include "platform/storage/Settings.h"
#include "platform/ui/ClosableWindows.h"
#include "platform/ui/Graphics.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

class KeyboardTest : public GameFixture {
protected:
    bool Shown(const std::string& name) {
        auto* o = SceneObject::FindByName(name);
        return o && o->IsActive();
    }
    // Plays a script from the next frame on, for `frames` frames.
    void Play(const std::string& text, int frames) {
        std::string error;
        auto script = ScriptedInput::Parse(text, error);
        ASSERT_TRUE(script) << error;
        const long long start = Time::frame();
        for (int i = 0; i < frames; ++i) {
            script->Apply(Time::frame() + 1 - start);
            Frames(1);
        }
    }
};

TEST_F(KeyboardTest, EscPausesAndResumesWhenNothingIsOpen) {
    Launch();
    Keyboard::Press(Key::Escape);
    EXPECT_TRUE(Shown("PausePanel"));
    EXPECT_EQ(Time::scale(), 0.0f);
    Frames(3);
    Keyboard::Press(Key::Escape);
    EXPECT_FALSE(Shown("PausePanel"));
    EXPECT_EQ(Time::scale(), 1.0f);
    EXPECT_FALSE(ClosableWindows::AnyOpen());
}

TEST_F(KeyboardTest, EscClosesTheWindowOnTopFirst) {
    Settings::SetString(keys::kDebug, "on");
    Launch();
    ASSERT_TRUE(Click("SettingsButton"));
    EXPECT_EQ(Time::scale(), 0.0f);
    Keyboard::Press(Key::F1);
    EXPECT_TRUE(DebugPanel::IsVisible());
    EXPECT_EQ(ClosableWindows::OpenNames(), (std::vector<std::string>{"SettingsPanel", "DebugOptions"}));

    Keyboard::Press(Key::Escape); // the debug panel, opened last
    EXPECT_FALSE(DebugPanel::IsVisible());
    EXPECT_TRUE(Shown("SettingsPanel"));
    Keyboard::Press(Key::Escape); // the settings panel, as its own close button does it
    EXPECT_FALSE(Shown("SettingsPanel"));
    EXPECT_EQ(Time::scale(), 1.0f);
    EXPECT_FALSE(Shown("PausePanel"));
    Keyboard::Press(Key::Escape); // nothing open: pause
    EXPECT_TRUE(Shown("PausePanel"));

    // A scene load takes its open panels off the list: the next Esc is the new scene's.
    LoadAndStart("Main");
    EXPECT_FALSE(ClosableWindows::AnyOpen());
    Keyboard::Press(Key::Escape);
    EXPECT_TRUE(Shown("PausePanel"));
}

TEST_F(KeyboardTest, TheDebugPanelOpensInDebugModeOnly) {
    Launch();
    for (Key k : {Key::F1, Key::Backquote}) {
        Keyboard::Press(k);
        EXPECT_FALSE(DebugPanel::IsVisible()) << KeyName(k);
    }
    // The debug switch turns debug mode on and opens the panel; the keys then toggle it.
    ASSERT_TRUE(Click("SettingsButton"));
    ASSERT_TRUE(Click("DebugSwitch"));
    EXPECT_EQ(Settings::GetString(keys::kDebug, ""), "on");
    EXPECT_TRUE(DebugPanel::IsVisible());
    Keyboard::Press(Key::Backquote);
    EXPECT_FALSE(DebugPanel::IsVisible());
    Keyboard::Press(Key::F1);
    EXPECT_TRUE(DebugPanel::IsVisible());
    ASSERT_TRUE(Click("DebugSwitch")); // off again: the panel goes with it
    EXPECT_FALSE(DebugPanel::IsVisible());
    Keyboard::Press(Key::F1);
    EXPECT_FALSE(DebugPanel::IsVisible());
}

TEST_F(KeyboardTest, AScriptOfKeysJumpsToLevel42InGroupC1) {
    Settings::SetString(keys::kDebug, "on");
    Settings::SetString(keys::kAssignedGroupUpdateLevel6_9, "C_Control");
    Launch();
    Play("1 key F1\n"
         "2 key Down\n3 key Down   # SelectLevel\n"
         "4 key 4\n5 key 2\n6 key Enter\n"
         "7 key Down\n8 key Down   # C_1\n",
         8);
    ASSERT_TRUE(DebugPanel::IsVisible());
    EXPECT_EQ(DebugPanel::Value("SelectLevel"), 42);
    EXPECT_EQ(DebugPanel::Items()[DebugPanel::focus()].name, "C_1");
    Play("1 key Enter\n", 3);
    EXPECT_FALSE(DebugPanel::IsVisible());
    EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), 41);
    EXPECT_EQ(Settings::GetString(keys::kAssignedGroupUpdateLevel6_9, ""), "C_1");
    EXPECT_EQ(Get<MainController>().levelNumberText->text, "关卡 42");
    EXPECT_EQ(SceneObject::FindByName("VersionLabel")->GetComponent<Text>()->text, "Version 1");
    // Esc pauses the new level and resumes it.
    Play("1 key Esc\n", 2);
    EXPECT_TRUE(Shown("PausePanel"));
    Play("1 key Escape\n", 2);
    EXPECT_FALSE(Shown("PausePanel"));
}

TEST(ScriptKeyTest, KeyLinesAreParsedAndBadOnesReportedWithTheirLine) {
    std::string error;
    auto ok = ScriptedInput::Parse("3 key F1\n4 key esc\n5 key `\n6 key 7\n", error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(ok->actions().size(), 4u);
    EXPECT_EQ(ok->actions()[0].kind, ScriptAction::KeyPress);
    EXPECT_EQ(ok->actions()[1].key, Key::Escape);
    EXPECT_EQ(ok->actions()[2].key, Key::Backquote);
    EXPECT_EQ(ok->actions()[3].key, Key::Digit7);
    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"1 key\n", "line 1: key needs a key name"},
        {"1 release\n2 key F13\n", "line 2: unknown key 'F13'"},
        {"1 key F1 F1\n", "line 1: unexpected 'F1'"},
    };
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(ScriptedInput::Parse(b.text, error));
        EXPECT_EQ(error, b.error);
    }
}

} // namespace
