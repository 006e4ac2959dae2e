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

// The per-frame hooks, whose lists hold live components only (see EngineState::update).
constexpr unsigned kTickHooks = kHookUpdate | kHookFixedUpdate | kHookPostUpdate;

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
    //
    // The three per-frame lists (the tick lists) hold live components only, give or take: a component
    // leaves them when it is destroyed (at once) and when the lists are compacted while it is not
    // live (disabled, or its object inactive); it comes back, in its place, when it is live again. So
    // a frame does not walk the disabled or sleeping components of the scene. A walk of a tick list
    // (TickWalk) is told of every entry put in or taken out while it runs, so it visits exactly the
    // entries it would have visited had they stayed.
    std::vector<HookEntry> update, fixedUpdate, postUpdate, appPause, appQuit;
    struct TickWalk {
        const std::vector<HookEntry>* list = nullptr;
        std::ptrdiff_t cursor = 0, end = 0;
    } walk;
    std::vector<HookEntry> woken; // to join the hook lists
    // Whether frames are drawn (the engine has a render step), as the last frame began; and the woken
    // components whose Update matters to drawn frames only (kHookDrawnOnly), which join the Update
    // list when frames start being drawn.
    bool drawing = false;
    std::vector<HookEntry> drawnOnly;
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
    // Objects destroyed outside a teardown since the lists were last swept: a sweep that has met that
    // many dead objects moves the rest of a list up without looking at each object.
    size_t unswept = 0;
    // The least list order (SceneObject::listOrder_) of the objects destroyed since the last sweep.
    static constexpr unsigned long long kNoneUnswept = ~0ull;
    unsigned long long firstUnswept = kNoneUnswept;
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
    // The tick list of a hook bit (kHookUpdate, kHookFixedUpdate, kHookPostUpdate).
    static std::vector<HookEntry>& TickList(unsigned bit);
    // Puts the component back into the tick lists of its hooks that it left (it is live again).
    static void EnterTickLists(Component& c);
    // The tick lists a component belongs in now: its hooks', none for a drawn-only one while frames
    // are not drawn.
    static unsigned TickMask(const Component& c);
    // Frames are drawn from now on (`drawing` false to true): every live drawn-only component joins
    // the tick lists in its place. Dead entries are dropped from `drawnOnly` at the compaction.
    static void StartDrawing();
    // Takes the component out of every tick list (it is destroyed).
    static void LeaveTickLists(Component& c);
    // Drops the entries of destroyed components and of components that are not live from a tick list.
    static void CompactTickList(std::vector<HookEntry>& list, unsigned bit);
};

} // namespace engine
