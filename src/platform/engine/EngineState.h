#pragma once
// Private to the engine core: the state behind Engine, SceneObject, Component and SceneManager.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

namespace engine {

struct HookEntry {
    Component* c;
    LifeToken token;
    std::uint64_t serial = 0; // the component's place in creation order
    bool alive() const { return token && *token; }
};

struct DelayedCall {
    Component* owner;
    LifeToken token;
    std::string name;
    double due;
    long long afterFrame;
    std::function<void()> fn;
    bool over = false;
};

struct EngineState {
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    Scene* building = nullptr;

    struct Registered {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<Registered> registry;
    std::optional<int> pendingLoad;
    Event<const std::string&, const std::string&> activeSceneChanged;
    std::vector<std::function<void()>> afterFirstLoad;
    bool firstLoadDone = false;

    // The hook lists, each in the components' creation order. A component joins them once woken
    // (OnCreate), at the end of the next RunStarts: it cannot tick before its Start, which comes no
    // sooner, so components that never wake (people asleep far down the track) cost nothing per frame.
    std::vector<HookEntry> update, fixedUpdate, postUpdate, appPause, appQuit;
    std::vector<HookEntry> woken; // to join the hook lists
    std::uint64_t nextSerial = 0;
    std::vector<HookEntry> startQueue;
    std::vector<HookEntry> pendingWake;
    std::vector<Ref<SceneObject>> destroyQueue;
    std::vector<std::unique_ptr<SceneObject>> objectGraveyard;
    std::vector<std::unique_ptr<Component>> componentGraveyard;
    std::vector<std::shared_ptr<RoutineState>> routines;
    std::vector<DelayedCall> calls;
    // The scene being torn down: its objects stay in its list until the whole scene goes, so a
    // teardown does not shift the list once per object.
    Scene* tearingDown = nullptr;
    // Nesting of SceneObject::DestroyNow: the outermost call takes the dead objects out of the lists.
    int destroyDepth = 0;
};

EngineState& State();

struct ComponentAccess {
    static void Wake(Component& c);
    static void SetLive(Component& c, bool live);
    static void Kill(Component& c); // OnDisable (if live), OnDestroy (if created), stop routines, dead
    static void StopTimed(Component& c);
    static void ResumeRoutine(const std::shared_ptr<RoutineState>& s);
    static void AdoptRoutine(Component& owner, const std::shared_ptr<RoutineState>& s);
    static void DestroyHandle(RoutineState& s);
    static bool& AwaitingWake(Component& c);
    // Start, once, if the component is live; otherwise it is queued again when it becomes live.
    static void RunStart(Component& c);
    // Puts the components woken since the last call into the hook lists, in creation order.
    static void JoinWoken();
};

} // namespace engine
