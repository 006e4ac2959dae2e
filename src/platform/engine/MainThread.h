#pragma once
// Completions that arrive on other threads are handed to the main thread through this queue, which
// the engine drains once per frame, at the end of the frame.
#include <functional>

namespace engine {

// Whether this build may start threads. The browser build has none (so that any static host can serve
// it, without the cross-origin isolation that shared memory needs): work that runs on a worker thread
// elsewhere runs on the main thread there, between frames, with the same results.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

void RunOnMainThread(std::function<void()> fn);
// Runs everything queued so far (work queued while draining waits for the next frame).
void DrainMainThreadQueue();
int PendingMainThreadWork();

} // namespace engine
