/*
 * Keeps a mutex-guarded queue of callbacks that is emptied in the order they were added.
 */
#include "platform/engine/MainThread.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex gMutex;
std::vector<std::function<void()>> gQueue;
} // namespace

void RunOnMainThread(std::function<void()> fn) {
    std::lock_guard lock(gMutex);
    gQueue.push_back(std::move(fn));
}

void DrainMainThreadQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(gMutex);
        // Swapped out so that the callbacks run unlocked and can queue more work without deadlock.
        work.swap(gQueue);
    }
    for (auto& fn : work)
        fn();
}

int PendingMainThreadWork() {
    std::lock_guard lock(gMutex);
    return static_cast<int>(gQueue.size());
}

} // namespace engine
