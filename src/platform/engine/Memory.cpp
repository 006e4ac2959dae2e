#include "platform/engine/Memory.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/engine/EngineState.h"
#include "platform/engine/MainThread.h"

namespace engine {
namespace {

#if defined(__GLIBC__)
constexpr std::size_t kKeepFreeHeap = 16u << 20;
#endif

struct MemoryState {
    std::map<int, std::function<std::size_t()>> caches;
    int nextId = 0;
    long long collections = 0, unloads = 0, released = 0;
};

// Allocated once and never deleted, so a cache can still unregister while statics are being
// destroyed at exit.
MemoryState& M() {
    static MemoryState* m = new MemoryState();
    return *m;
}

void CollectNow() {
    auto& st = State();
    ComponentAccess::CompactTickList(st.update, kHookUpdate);
    ComponentAccess::CompactTickList(st.fixedUpdate, kHookFixedUpdate);
    ComponentAccess::CompactTickList(st.postUpdate, kHookPostUpdate);
    for (auto* list : {&st.update, &st.fixedUpdate, &st.postUpdate, &st.appPause, &st.appQuit}) {
        std::erase_if(*list, [](const HookEntry& e) { return !e.alive(); });
        list->shrink_to_fit();
    }
    st.destroyQueue.shrink_to_fit();
    st.objectGraveyard.shrink_to_fit();
    st.componentGraveyard.shrink_to_fit();
#if defined(__GLIBC__)
    // A level frees a few megabytes, which the next level takes again: handing those back to the
    // system only made the next level fault the same pages in anew (a few percent of its frames).
    // The heap goes back once more than kKeepFreeHeap of it lies free.
    if (mallinfo2().fordblks > kKeepFreeHeap) malloc_trim(0);
#endif
    ++M().collections;
}

} // namespace

void Memory::Collect() {
    RunOnMainThread(CollectNow);
}

detail::WaitAwaiter Memory::UnloadUnusedAssets() {
    // The flag is shared by the queued job and the awaiter's predicate, so it outlives this call
    // whichever of them goes last.
    auto done = std::make_shared<bool>(false);
    RunOnMainThread([done] {
        auto caches = M().caches; // a release may add or remove caches
        for (auto& [id, release] : caches)
            M().released += static_cast<long long>(release());
        ++M().unloads;
        *done = true;
    });
    return WaitUntil([done] { return *done; });
}

// Ids count up from 1 and are not handed out again, so removing a stale id cannot hit a newer
// cache.
int Memory::AddAssetCache(std::function<std::size_t()> releaseUnused) {
    const int id = ++M().nextId;
    M().caches[id] = std::move(releaseUnused);
    return id;
}

void Memory::RemoveAssetCache(int id) {
    M().caches.erase(id);
}

long long Memory::collections() {
    return M().collections;
}
long long Memory::unloads() {
    return M().unloads;
}
long long Memory::assetsReleased() {
    return M().released;
}

} // namespace engine
