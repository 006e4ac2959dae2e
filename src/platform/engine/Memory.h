#pragma once
// Freeing memory between levels, on this engine's terms. There is no garbage-collected heap: a
// collection frees what destroyed objects left behind (the dead entries of the engine's per-hook
// lists and the spare room of its queues) and hands freed heap back to the system when more of it
// lies free than the next level is likely to take again (16 MB); unloading unused
// assets asks every registered asset cache to drop the entries that nothing else references (each
// cache rebuilds an entry when it is asked for again).
//
// Both run at the end of the frame they are requested in, from the main-thread queue, after the
// frame's deferred destroys and a queued scene load (so the finished level's objects are gone and
// their assets count as unused) and while no list of the engine is being walked. A routine awaits
// the unload:  co_await Memory::UnloadUnusedAssets();
#include <cstddef>
#include <functional>

#include "platform/engine/Routine.h"

namespace engine {

class Memory {
public:
    // Requests a collection at the end of this frame.
    static void Collect();
    // Requests the unload at the end of this frame; the awaiter is over once it has run.
    static detail::WaitAwaiter UnloadUnusedAssets();

    // An asset cache: `releaseUnused` drops the entries only the cache holds and returns how many.
    static int AddAssetCache(std::function<std::size_t()> releaseUnused);
    static void RemoveAssetCache(int id);

    // Collections and unloads carried out, and assets released, since start-up.
    static long long collections();
    static long long unloads();
    static long long assetsReleased();
};

} // namespace engine
