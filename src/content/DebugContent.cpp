/*
 * Sets up the testers' tools and keeps the on-screen log laid out. Templates and hooks are
 * registered at once, while the overlay is built in a callback that runs after the first scene has
 * loaded. An engine warning or error passes through a listener on the thread that logged it, then
 * through a task on the main thread, and ends in Logger. Logger is handed the line template and
 * the container; LogListLayout works only from the children it finds in that container.
 */
#include "content/DebugContent.h"

#include <algorithm>

#include "abtest/ABManager_Old.h"
#include "content/MainScene.h"
#include "game/KeyboardShortcuts.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "services/DebugOptions.h"
#include "services/LogDisplay.h"
#include "services/Logger.h"

using namespace engine;

namespace content {
namespace {

constexpr float kLineHeight = 28;
constexpr int kVisibleLines = 10;

// Lays the log's lines out from the bottom of the container, newest last, showing the newest
// kVisibleLines; the overlay grows upwards from the bottom of the screen with them and fades out while
// the log is empty.
class LogListLayout : public Component {
public:
    Ref<SceneObject> content;
    Ref<OpacityGroup> panel;
    static constexpr float kBottom = 1200, kHeader = 46;

    void PostUpdate() override {
        if (!content || !panel) return;
        const auto& kids = content->transform.children();
        int shown = 0;
        // Walks from the last child back to the first, so shown is a line's age: the newest gets
        // offset 0, the one before it -28, the next -56.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            SceneObject& line = (*it)->object();
            // A line on its way out can still be among the children; counting it would leave a gap
            // and keep the panel visible after the last real line has gone.
            if (line.IsDestroyPending()) continue;
            if (auto* rect = line.GetComponent<UIRect>())
                rect->anchoredPosition = Vec2(0, -kLineHeight * shown);
            // Lines past the tenth stay in the container and are only made transparent, so they
            // reappear if newer ones are removed.
            if (auto* group = line.GetComponent<OpacityGroup>())
                group->alpha = shown < kVisibleLines ? 1.0f : 0.0f;
            ++shown;
        }
        panel->alpha = shown > 0 ? 1.0f : 0.0f;
        // Alpha alone would leave an invisible clear button that still catches touches.
        panel->blocksRaycasts = shown > 0;
        const float lines = kLineHeight * static_cast<float>(std::min(shown, kVisibleLines));
        // The centre moves up by half the height, which keeps the lower edge at kBottom. Three
        // lines give 46 + 84 + 10 = 140, so the panel is centred on 1130 and spans 1060 to 1200.
        const float height = kHeader + lines + 10;
        if (auto* rect = panel->GetComponent<UIRect>())
            rect->Place({360, kBottom - height / 2}, {700, height});
        if (auto* rect = content->GetComponent<UIRect>())
            rect->Place({350, kHeader + lines / 2}, {680, lines});
    }
};

// Builds one row with two text columns that must not overlap: the title covers x 2 to 114 and the
// message 120 to 670, the row's full width. Both texts start empty and are reached through the
// LogDisplay fields set at the end.
void BuildLogLine(SceneObject& root) {
    auto& rect = root.AddComponent<UIRect>();
    rect.anchorMin = rect.anchorMax = Vec2(0, 1);
    rect.pivot = Vec2(0, 1);
    rect.sizeDelta = Vec2(670, kLineHeight);
    root.AddComponent<OpacityGroup>();
    auto& display = root.AddComponent<Quorvex::LogDisplay>();
    auto& title =
        ui::Label(root, "Title", {58, kLineHeight / 2}, {112, kLineHeight - 4}, "", 20, Color::White(), true);
    title.align = TextAlign::Left;
    auto& message = ui::Label(root, "Content", {395, kLineHeight / 2}, {550, kLineHeight - 4}, "", 19,
                              Color(0.94f, 0.95f, 0.97f, 1));
    message.align = TextAlign::Left;
    display.txtLogTitle = &title;
    display.txtLogContent = &message;
}

void AddOnScreenLog() {
    Engine::Get().BeginBuild();
    auto& canvas = ui::Canvas("LoggerCanvas", 60);
    auto& panel = ui::Node(canvas, "OnScreenLog", {360, 1150}, {700, 100});
    auto& back = panel.AddComponent<Image>();
    back.color = Color(0.04f, 0.06f, 0.1f, 0.72f);
    back.raycastTarget = false;
    auto& group = panel.AddComponent<OpacityGroup>();
    // Starts hidden and open to touches, the same state LogListLayout gives an empty log, so
    // nothing flashes up before its first pass.
    group.alpha = 0;
    group.blocksRaycasts = false;
    ui::Label(panel, "Title", {60, 22}, {100, 34}, "日志", 22, Color(0.7f, 0.75f, 0.85f, 1), true);
    auto& clear =
        ui::BigButton(panel, "ClearLogButton", {630, 24}, {100, 36}, Color::FromHex(0x6C5CE7), "清除", 20);
    auto& content = ui::Node(panel, "LoggerContent", {350, 60}, {680, kLineHeight});

    auto& logger = canvas.AddComponent<Quorvex::Logger>();
    // Looked up by name, so "LogLine" has to be registered before this function runs.
    logger.logLineTemplate = Templates::Get("LogLine");
    logger.loggerContent = &content;
    ui::Bind(clear, Ref<Quorvex::Logger>(logger), &Quorvex::Logger::ClearLog);
    auto& layout = canvas.AddComponent<LogListLayout>();
    layout.content = &content;
    layout.panel = &group;
    SceneObject::KeepAcrossScenes(canvas);
    Engine::Get().EndBuild();
}

// The game's warnings and errors, into the on-screen log while debug mode is on. The engine log may be
// written from any thread; the line is made on the main thread.
void ForwardEngineLog() {
    // Listeners are added, not replaced: a second call without this guard would write every
    // forwarded message twice.
    static bool installed = false;
    if (installed) return;
    installed = true;
    AddLogListener([](LogLevel level, const std::string& message) {
        // Messages that arrive while Logger is writing are dropped, otherwise a line that Logger
        // itself sends to the engine log would come back here and loop.
        if (level == LogLevel::Info || Quorvex::Logger::IsWriting()) return;
        RunOnMainThread([level, message] {
            // The setting is read for each message, so switching debug mode takes effect without
            // installing the listener again.
            if (Settings::GetString(keys::kDebug, "off") != "on") return;
            if (level == LogLevel::Warning)
                Quorvex::Logger::LogWarning(message);
            else
                Quorvex::Logger::LogError(message);
        });
    });
}

// The values in a row are matched to the switches by position, so their order matters. Each
// control row repeats an earlier row and its tests build on it: TESTB_CONTROL equals TESTA_3,
// TESTB_1 adds the third switch, and TESTC_CONTROL equals TESTB_1.
void RegisterLegacyABTemplate() {
    using Group = ABManager_Old::ABTESTGROUP;
    Templates::Register(ABManager_Old::kTemplate, [](SceneObject& root) {
        auto& m = root.AddComponent<ABManager_Old>();
        m.activeGroups = {Group::TESTA_1, Group::TESTA_2, Group::TESTA_3};
        //                                   chores quest improve1 slower improve2
        m.groups = {{Group::TESTA_1, false, false, false, false, false},
                    {Group::TESTA_2, true, false, false, false, false},
                    {Group::TESTA_3, true, true, false, false, false},
                    {Group::TESTB_CONTROL, true, true, false, false, false},
                    {Group::TESTB_1, true, true, true, false, false},
                    {Group::TESTB_2, true, true, true, true, false},
                    {Group::TESTC_CONTROL, true, true, true, false, false},
                    {Group::TESTC_1, true, true, true, false, true}};
    });
}

} // namespace

void RegisterDebugContent() {
    Templates::Register("LogLine", BuildLogLine);
    RegisterLegacyABTemplate();
    KeyboardShortcuts::Install();
    ForwardEngineLog();
    SceneManager::AfterFirstSceneLoad([] {
        DebugOptions::OnStartup();
        AddOnScreenLog();
    });
}

} // namespace content
