#pragma once
// Logger: the studio's on-screen log, a list of coloured lines. Each line is a copy of
// `logLineTemplate` (which carries a LogDisplay) made at the end of `loggerContent`'s children.
//
// - Log / LogWarning / LogError (message): CreateLog with Log / Warning / Error and the title "INFO" /
//   "WARNING" / "ERROR"; the (title, message) forms pass their own title. They go to the live logger;
//   without one they do nothing.
// - CreateLog: copies the template into the container, last, at scale 1, shows the three values on its
//   LogDisplay and activates it. The container keeps at most kMaxLines lines: the oldest goes first.
// - ClearLog: removes every line (at the end of the frame, see Extensions::ClearAllChild).
// - The first Logger created becomes `_instance`; a later one stays inert.
#include <atomic>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "services/LogType.h"

namespace Quorvex {

class Logger : public engine::Component {
public:
    static inline engine::Ref<Logger> _instance;

    engine::TemplateRef logLineTemplate;
    engine::Ref<engine::SceneObject> loggerContent;

    static constexpr int kMaxLines = 200;

    // The line template and the container are set by the overlay that carries the logger.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnCreate() override;
    void OnDestroy() override;

    static void Log(const std::string& message);
    static void Log(const std::string& title, const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogWarning(const std::string& title, const std::string& message);
    static void LogError(const std::string& message);
    static void LogError(const std::string& title, const std::string& message);

    void CreateLog(LogType logType, const std::string& title, const std::string& message);
    void ClearLog();

    // Lines shown now (not yet removed), oldest first.
    int lineCount() const;
    // True while CreateLog runs (so a listener of the engine log does not feed the log its own lines).
    static bool IsWriting() { return writing_.load(); }

private:
    static void Write(LogType type, const std::string& title, const std::string& message);
    static inline std::atomic<bool> writing_{false};
};

} // namespace Quorvex
