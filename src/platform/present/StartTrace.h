#pragma once
// Named moments of the start, from process start to the first frame on screen, for --stats: where
// the first frame's time goes (the driver's loading, the window, the font, the scene, the first
// draw). Cheap enough to stay on: a clock read and a push per moment, a few dozen in all.
#include <string>

namespace present {

// Notes that the start reached `what` now. Safe from any thread.
void MarkStart(const char* what);
// Notes a stretch of the start that ran from `sinceMs` (a MsSinceStart reading) until now.
void MarkStartSpan(const char* what, double sinceMs);
// Milliseconds since the process started, from the kernel's record of its start.
double MsSinceStart();
// "start, ms after process start: main 9, ..., first frame shown 301": the moments in order, or
// empty when none were noted.
std::string StartReport();

} // namespace present
