/*
 * Builds and trims the on-screen list of log lines. The static calls all pass through Write, which
 * hands the text to the live instance or drops it when there is none. The container's children are
 * the only record of the lines: their order is their age, and both the count and the trimming skip
 * children already marked for destruction.
 */
#include "services/Logger.h"

#include "common/Extensions.h"
#include "platform/engine/Wiring.h"
#include "services/LogDisplay.h"

namespace Quorvex {

void Logger::ListWiring(engine::Wiring& w) const {
    w.Need("logLineTemplate", logLineTemplate);
    w.Need("loggerContent", loggerContent);
}

void Logger::OnCreate() {
    if (!_instance) _instance = this;
}

void Logger::OnDestroy() {
    // A later, inert logger must not clear the reference when it goes, or the live one would stop
    // receiving lines.
    if (_instance.get() == this) _instance = nullptr;
}

void Logger::Write(LogType type, const std::string& title, const std::string& message) {
    if (Logger* live = _instance.get()) live->CreateLog(type, title, message);
}

void Logger::Log(const std::string& message) {
    Write(LogType::Log, "INFO", message);
}
void Logger::Log(const std::string& title, const std::string& message) {
    Write(LogType::Log, title, message);
}
void Logger::LogWarning(const std::string& message) {
    Write(LogType::Warning, "WARNING", message);
}
void Logger::LogWarning(const std::string& title, const std::string& message) {
    Write(LogType::Warning, title, message);
}
void Logger::LogError(const std::string& message) {
    Write(LogType::Error, "ERROR", message);
}
void Logger::LogError(const std::string& title, const std::string& message) {
    Write(LogType::Error, title, message);
}

int Logger::lineCount() const {
    // Destroyed lines stay among the children until they are really removed; counting them would
    // make CreateLog drop a line too many.
    int n = 0;
    for (engine::Transform* k : loggerContent->transform.children())
        if (!k->object().IsDestroyPending()) ++n;
    return n;
}

void Logger::CreateLog(LogType logType, const std::string& title, const std::string& message) {
    // Scope guard: the flag is cleared on every way out, including the early return below and an
    // exception from ShowLog.
    struct Writing {
        Writing() { writing_ = true; }
        ~Writing() { writing_ = false; }
    } writing;
    // A long session in debug mode would otherwise pile up lines without end.
    if (lineCount() >= kMaxLines) {
        // The first child not yet marked is the oldest line. One is enough, since each call adds
        // one: 200 lines become 199, then 200 again.
        for (engine::Transform* k : loggerContent->transform.children()) {
            if (!k->object().IsDestroyPending()) {
                engine::SceneObject::Destroy(k->object());
                break;
            }
        }
    }
    engine::Transform& parent = loggerContent->transform;
    engine::SceneObject* line = engine::Spawn(logLineTemplate, &parent, parent.position());
    if (!line) return;
    // The count already includes the new line, so with five children its index is 4, the last.
    line->transform.SetSiblingIndex(static_cast<int>(parent.childCount()) - 1);
    line->transform.SetLocalScale(engine::Vec3(1));
    if (auto* display = line->GetComponent<LogDisplay>()) display->ShowLog(logType, title, message);
    line->SetActive(true);
}

void Logger::ClearLog() {
    Extensions::ClearAllChild(*loggerContent);
}

} // namespace Quorvex
