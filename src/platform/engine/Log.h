#pragma once
// The engine log: lines go to stderr and to a rotating file "log.txt" in the data folder (once
// SetLogFile has been called). Listeners (the on-screen log) receive every line on the thread that
// wrote it. Safe to call from any thread.
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

void Log(const std::string& message);
void LogWarning(const std::string& message);
void LogError(const std::string& message);
void LogAt(LogLevel level, const std::string& message);

// Starts writing to `file`; a file over 1 MiB is moved to `file`.1 first.
void SetLogFile(const std::filesystem::path& file);
// Lines below `level` are not printed to stderr (they still reach the file and listeners).
void SetLogStderrLevel(LogLevel level);

using LogListener = std::function<void(LogLevel, const std::string&)>;
int AddLogListener(LogListener listener);
void RemoveLogListener(int token);

// A float in its shortest exact decimal form ("500", "437.5"), for log lines.
std::string FloatText(float v);

// Counts of lines written per level since start, for tests that expect an error to be logged.
int LogCount(LogLevel level);

} // namespace engine
