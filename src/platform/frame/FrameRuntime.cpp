/*
 * Gives the engine callbacks for pointer moves and settings commits, and the pointer dispatcher
 * its UI targets; the callbacks capture nothing, so they hold no dangling state.
 */
#include "platform/frame/FrameRuntime.h"

#include "platform/engine/Engine.h"
#include "platform/input/Pointer.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UiPointerTargets.h"

namespace engine {

void FrameRuntime::Install() {
    Engine& e = Engine::Get();
    e.deliverInput = [] { PointerDispatcher::DeliverMoves(); };
    e.commitSettings = [] { Settings::Commit(); };
    PointerDispatcher::SetTargets(UiPointerTargets::Targets());
}

} // namespace engine
