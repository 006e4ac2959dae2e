// The on-screen log of the real game: its three levels, the order of its lines, clearing, the
// single live logger, and the game's own warnings and errors in debug mode.
#include <stdexcept>
#include <string>

#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "services/LogDisplay.h"
#include "services/Logger.h"
#include "support/GameFixture.h"

using namespace engine;
using Quorvex::LogDisplay;
using Quorvex::Logger;
using Quorvex::LogType;

namespace {

// Drives the real logger through its static calls and reads the result back from the scene. A test
// first calls Launch, which brings up the live logger, then writes messages and inspects the
// LogDisplay components under that logger's content object. The helpers look the logger up through
// Logger::_instance at each call, so they work only while a live logger exists. Removal takes
// effect at the end of a frame, so tests run a frame before they look at the raw child list.
class LoggerTest : public GameFixture {
protected:
    Logger& logger() { return *Logger::_instance; }
    // Children already marked for destruction are skipped, since they stay attached until the
    // frame ends and would otherwise be counted. The order is that of the children, oldest line
    // first.
    std::vector<LogDisplay*> Lines() {
        std::vector<LogDisplay*> out;
        for (Transform* k : logger().loggerContent->transform.children())
            if (!k->object().IsDestroyPending()) out.push_back(k->object().GetComponent<LogDisplay>());
        return out;
    }
    // Needs at least one line, because back() on an empty vector is undefined. The reference
    // outlives the temporary vector, as the scene owns the display.
    LogDisplay& Last() { return *Lines().back(); }
};

TEST_F(LoggerTest, EachLevelAddsALastLineWithItsTitleAndColour) {
    Launch();
    ASSERT_TRUE(Logger::_instance);
    EXPECT_TRUE(Lines().empty());
    const Color green{0, 1, 0, 1}, yellow{1, 0.92f, 0.016f, 1}, red{1, 0, 0, 1};
    struct Case {
        void (*write)();
        const char* title;
        const char* message;
        Color colour;
    } cases[] = {
        {[] { Logger::Log("started"); }, "INFO", "started", green},
        {[] { Logger::LogWarning("slow frame"); }, "WARNING", "slow frame", yellow},
        {[] { Logger::LogError("no fill"); }, "ERROR", "no fill", red},
        {[] { Logger::Log("Ads", "ready"); }, "Ads", "ready", green},
        {[] { Logger::LogWarning("Ads", "retry"); }, "Ads", "retry", yellow},
        {[] { Logger::LogError("Consent", "failed"); }, "Consent", "failed", red},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" ") + c.message);
        c.write();
        // The count grows by exactly one per call, so n ends at 6 and serves again after the scene
        // load below.
        ASSERT_EQ(static_cast<int>(Lines().size()), ++n);
        LogDisplay& line = Last();
        EXPECT_TRUE(line.object().IsActive());
        EXPECT_EQ(line.object().transform.localScale(), Vec3(1));
        EXPECT_EQ(line.txtLogTitle->text, c.title);
        EXPECT_EQ(line.txtLogContent->text, c.message);
        EXPECT_EQ(line.txtLogTitle->color, c.colour);
    }
    // The three levels take 0 to 2, so 3 is the first value without a title and colour.
    EXPECT_THROW(Last().ShowLog(static_cast<LogType>(3), "x", "y"), std::out_of_range);

    // The lines outlive scene loads until they are cleared (at the end of the frame).
    LoadAndStart("Main");
    EXPECT_EQ(static_cast<int>(Lines().size()), n);
    logger().ClearLog();
    Frames(1);
    EXPECT_TRUE(logger().loggerContent->transform.children().empty());
}

TEST_F(LoggerTest, OneLiveLoggerAndNoneIsQuiet) {
    Launch();
    // A second logger stays inert: the first keeps writing.
    auto& other = SceneObject::Create("OtherLogger");
    auto& second = other.AddComponent<Logger>();
    second.logLineTemplate = logger().logLineTemplate;
    // A container of its own makes a line sent to the wrong logger visible there.
    second.loggerContent = &SceneObject::Create("OtherContent");
    Logger::Log("to the first");
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(second.loggerContent->transform.children().empty());
    // Without a live logger the calls do nothing.
    SceneObject::Destroy(Logger::_instance->object());
    Frames(1);
    EXPECT_FALSE(Logger::_instance);
    Logger::LogError("nobody listens");
    EXPECT_TRUE(second.loggerContent->transform.children().empty());
}

TEST_F(LoggerTest, KeepsTheNewestLinesUpToItsLimit) {
    Launch();
    // Writes "0" up to kMaxLines + 4. The five oldest, "0" to "4", must go, which leaves "5" in
    // front.
    for (int i = 0; i < Logger::kMaxLines + 5; ++i)
        Logger::Log(std::to_string(i));
    Frames(1);
    const auto lines = Lines();
    ASSERT_EQ(static_cast<int>(lines.size()), Logger::kMaxLines);
    EXPECT_EQ(lines.front()->txtLogContent->text, "5");
    EXPECT_EQ(lines.back()->txtLogContent->text, std::to_string(Logger::kMaxLines + 4));
}

TEST_F(LoggerTest, TheGamesWarningsAndErrorsShowInDebugModeOnly) {
    Launch();
    // Unqualified, this is the engine's LogWarning, not Logger's, so it tests the forwarding to
    // the screen.
    LogWarning("hidden warning"); // debug mode is off
    Frames(1);
    EXPECT_TRUE(Lines().empty());
    Settings::SetString(keys::kDebug, "on");
    engine::Log("an info line stays off the screen");
    LogWarning("a warning");
    LogError("an error");
    Frames(1);
    const auto lines = Lines();
    // Exactly two also shows that the earlier hidden warning is not replayed once debug mode is
    // on.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->txtLogTitle->text, "WARNING");
    EXPECT_EQ(lines[0]->txtLogContent->text, "a warning");
    EXPECT_EQ(lines[1]->txtLogTitle->text, "ERROR");
    EXPECT_EQ(lines[1]->txtLogContent->text, "an error");
}

} // namespace
