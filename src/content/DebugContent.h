#pragma once
// Scene data for testers and the desktop, registered with the other content:
// - right after the first scene has loaded: the debug options (DebugOptions::OnStartup) and the
//   on-screen log, a persistent overlay ("LoggerCanvas": the Logger, its line template "LogLine" and
//   container "LoggerContent", a "ClearLogButton"); the overlay shows the newest lines at the bottom
//   of the screen while it holds any, and nothing while empty. In debug mode ("debug" is "on") the
//   game's own warnings and errors are written to it as well (on the main thread);
// - the template "ABManager" of the older A/B grouping (ABManager_Old) with its active groups and
//   switch sets;
// - the keyboard shortcuts (KeyboardShortcuts).
namespace content {

void RegisterDebugContent();

} // namespace content
