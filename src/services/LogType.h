#pragma once
// Severity of a line of the studio's on-screen log.
namespace Quorvex {

enum class LogType : int { Log = 0, Warning = 1, Error = 2 };

} // namespace Quorvex
