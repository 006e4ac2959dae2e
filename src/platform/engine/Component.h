#pragma once
// Component: the unit of game behaviour attached to a SceneObject.
//
// Lifecycle hooks, in the order the engine calls them:
//  - OnCreate: once, when the component's object is first active after the component was added (for a
//    scene load or a Spawn, after the whole hierarchy and its fields are in place; other objects may
//    not have had their OnCreate yet).
//  - OnEnable: right after OnCreate, and whenever the component becomes enabled and active again.
//  - Start: once, before the component's first Update, after every OnCreate of the same load.
//  - FixedUpdate: every physics step, before the physics simulation of that step.
//  - Update: every frame. PostUpdate: every frame after Update and the routines.
//  - OnDisable: when the component is disabled, its object deactivated, or before OnDestroy.
//  - OnDestroy: once, when the component or its object is destroyed (only if OnCreate ran).
//  - OnContactBegin/OnContactEnd: after the physics step in which a contact of this object's body
//    began or ended. OnTriggerBegin: a trigger collider and this object's body began to overlap.
//  - OnAppPause(true/false): the app lost or regained the foreground. OnAppQuit: before exit.
// The per-frame hooks (FixedUpdate, Update, PostUpdate) only run while the component is enabled and
// its object active. Ticking is opt-in: the engine only lists a component for a hook when its class
// overrides that hook (which must be public).
//
// Scene wiring: ListWiring names the references the component reads that its scene's content sets; the
// engine asserts them once the scene or template is built, or before Start (platform/engine/Wiring.h).
//
// Routines (C++20 coroutines returning engine::Routine) belong to the component that starts them.
// They stop when the component's object is deactivated or destroyed; disabling the component alone
// does not stop them. A routine never resumes once its component is dead.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Contact;
class Routine;
struct RoutineState;
class Wiring;

// A started routine; StopRoutine takes it. Tests false once the routine has finished or stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    const std::weak_ptr<RoutineState>& State() const { return state_; }

private:
    std::weak_ptr<RoutineState> state_;
};

enum HookBits : unsigned {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookPostUpdate = 1u << 2,
    kHookContact = 1u << 3,
    kHookTrigger = 1u << 4,
    kHookAppPause = 1u << 5,
    kHookAppQuit = 1u << 6,
    // The class's per-frame hooks (Update, FixedUpdate, PostUpdate) matter to drawn frames only (they
    // do nothing that is not drawn, or return at once while the engine has no render step): the
    // component stays out of the tick walks while there is none, and joins them, in its place, with
    // the first drawn frame. A class says so with `static constexpr bool kUpdatesOnlyWhenDrawn = true;`.
    kHookDrawnOnly = 1u << 7,
};

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void PostUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnContactBegin(const Contact&) {}
    virtual void OnContactEnd(const Contact&) {}
    virtual void OnTriggerBegin(Collider&) {}
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppQuit() {}
    // SetEnabled changed the flag; called whether or not the object is active (OnEnable and OnDisable
    // come only while it is).
    virtual void OnEnabledChanged(bool /*enabled*/) {}
    // Names each reference that the scene's content must set (Wiring::Need); none by default.
    virtual void ListWiring(Wiring& /*wiring*/) const {}

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, created and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return live_; }
    bool HasStarted() const { return started_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

    // Routines. The body runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine&& routine);
    // By name, from the table filled with RegisterRoutine; an unknown name is a logged error.
    RoutineHandle StartRoutine(const std::string& name);
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutine(const std::string& name);
    void StopAllRoutines();
    int RunningRoutineCount() const;

    // Delayed calls by method name (table filled with RegisterCall), on scaled time; a delay of 0 runs
    // at the next frame's routine step. An unknown name is a logged error.
    void CallLater(const std::string& name, float delaySeconds);
    bool IsCallPending(const std::string& name) const;
    // How many calls of that name are waiting.
    int PendingCallCount(const std::string& name) const;
    bool IsCallPending() const;
    void CancelCall(const std::string& name);
    void CancelCall();

    const LifeToken& LifeTokenOf() const { return token_; }
    unsigned HookMask() const { return hookMask_; }
    // The class the component was added as (AddComponent<T>), numbered for fast type tests (IsA); 0
    // for one attached another way.
    int TypeId() const { return typeId_; }

protected:
    void RegisterRoutine(const std::string& name, std::function<Routine()> factory);
    void RegisterCall(const std::string& name, std::function<void()> method);

private:
    friend class SceneObject;
    friend class Engine;
    friend struct ComponentAccess;
    RoutineHandle StartRoutineNamed(Routine&& routine, const std::string& name);

    SceneObject* object_ = nullptr;
    int typeId_ = 0;
    LifeToken token_;
    unsigned hookMask_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool awaitingWake_ = false;
    // The per-frame hook lists (kHookUpdate, kHookFixedUpdate, kHookPostUpdate) that hold an entry of
    // this component or will hold one at the next join (EngineState's tick lists).
    unsigned ticking_ = 0;
    std::uint64_t serial_ = 0;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::map<std::string, std::function<Routine()>> routineTable_;
    std::map<std::string, std::function<void()>> callTable_;
};

// A number for each component class, given the first time it is asked for (from 1).
int NextComponentTypeId();
template <class T> int ComponentTypeId() {
    static const int id = NextComponentTypeId();
    return id;
}

// Whether a component is a T (of class T or of one derived from it), as dynamic_cast would tell: the
// cast is made once for each class of component a T is asked of, and the answer then read from a table
// by the component's TypeId (a cast is one of the dearest steps of a component look-up).
template <class T> bool IsA(const Component& c) {
    const int id = c.TypeId();
    if (id <= 0) return dynamic_cast<const T*>(&c) != nullptr;
    thread_local std::vector<signed char> known; // by TypeId: 0 not asked yet, 1 a T, -1 not
    const auto slot = static_cast<size_t>(id);
    if (slot < known.size() && known[slot] != 0) return known[slot] > 0;
    const bool yes = dynamic_cast<const T*>(&c) != nullptr;
    if (known.size() <= slot) known.resize(slot + 1, 0);
    known[slot] = yes ? 1 : -1;
    return yes;
}

// The component as a T, or nullptr (dynamic_cast's answer).
template <class T> T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return c && IsA<T>(*c) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

} // namespace engine
