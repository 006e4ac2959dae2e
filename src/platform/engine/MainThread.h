#pragma once
// Completions that arrive on other threads are handed to the main thread through this queue, which
// the engine drains once per frame, at the end of the frame.
#include <functional>

namespace engine {

void RunOnMainThread(std::function<void()> fn);
// Runs everything queued so far (work queued while draining waits for the next frame).
void DrainMainThreadQueue();
int PendingMainThreadWork();

} // namespace engine
