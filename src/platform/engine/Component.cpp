/*
 * Runs a component's life from waking to its end, along with its routines and delayed calls. Wake
 * creates it, SetLive switches it on and off and queues its start, and Kill ends it. The shared
 * engine state holds the tick lists, sorted by serial, which newly woken components join in a
 * batch through JoinWoken. Entries there carry the component's token, which turns false at its
 * end, so a leftover entry can be recognised and skipped.
 */
#include "platform/engine/Component.h"

#include <algorithm>

#include "platform/engine/EngineState.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wiring.h"

namespace engine {

bool RoutineHandle::IsRunning() const {
    auto s = state_.lock();
    return s && !s->IsOver();
}

Component::Component() : token_(std::make_shared<bool>(true)) {}

int NextComponentTypeId() {
    static int next = 0;
    return ++next;
}

Component::~Component() {
    // After Kill the mask is already 0; this covers a component deleted without it, whose entries
    // would otherwise point at freed memory.
    if (ticking_) ComponentAccess::LeaveTickLists(*this);
    *token_ = false;
    SceneObject::LookupsChanged();
    for (auto& s : routines_) {
        // The engine's list shares these states and may outlast the component; the mark makes
        // ResumeRoutine pass over them.
        s->cancelled = true;
        ComponentAccess::DestroyHandle(*s);
    }
}

Transform& Component::transform() const {
    return object_->transform;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before creation just the flag changes; Wake reads it when it decides whether the component
    // goes live.
    if (created_ && !destroyed_) {
        ComponentAccess::SetLive(*this, enabled_ && object_->IsActive());
        OnEnabledChanged(enabled_);
    }
}

// ---- routines ----

RoutineHandle Component::StartRoutine(const std::string& name) {
    auto it = routineTable_.find(name);
    if (it == routineTable_.end()) {
        LogError("StartRoutine: no routine named '" + name + "' on " + (object_ ? object_->name : "?"));
        return {};
    }
    // The factory makes a fresh routine at each call, so one name can have several running at
    // once.
    return StartRoutineNamed(it->second(), name);
}

RoutineHandle Component::StartRoutine(Routine&& routine) {
    return StartRoutineNamed(std::move(routine), "");
}

RoutineHandle Component::StartRoutineNamed(Routine&& routine, const std::string& name) {
    auto s = routine.Release();
    if (!s) return {};
    s->name = name;
    // A refused routine is cancelled and its frame freed here, since no list has taken it over;
    // the caller gets an empty handle, which reports not running.
    if (destroyed_ || !*token_ || !object_ || !object_->IsActive()) {
        LogWarning("routine " + name + " not started: " + (object_ ? object_->name : std::string("?")) +
                   " is inactive");
        s->cancelled = true;
        ComponentAccess::DestroyHandle(*s);
        return {};
    }
    // This already runs the routine up to its first wait, so the handle returned may belong to one
    // that is over.
    ComponentAccess::AdoptRoutine(*this, s);
    return RoutineHandle(s);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    auto s = handle.State().lock();
    // A handle from another component is ignored, as is one whose state is gone.
    if (!s || s->owner != this) return;
    s->cancelled = true;
    ComponentAccess::DestroyHandle(*s);
    std::erase(routines_, s);
}

void Component::StopRoutine(const std::string& name) {
    for (auto& s : routines_) {
        if (s->name == name) {
            s->cancelled = true;
            ComponentAccess::DestroyHandle(*s);
        }
    }
    std::erase_if(routines_, [](auto& s) { return s->IsOver(); });
}

void Component::StopAllRoutines() {
    // The list is moved out first, so code run by the destruction of a frame does not change the
    // list being walked.
    auto list = std::move(routines_);
    routines_.clear();
    for (auto& s : list) {
        s->cancelled = true;
        ComponentAccess::DestroyHandle(*s);
    }
}

int Component::RunningRoutineCount() const {
    return static_cast<int>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->IsOver(); }));
}

void Component::RegisterRoutine(const std::string& name, std::function<Routine()> factory) {
    routineTable_[name] = std::move(factory);
}

void Component::RegisterCall(const std::string& name, std::function<void()> method) {
    callTable_[name] = std::move(method);
}

// ---- delayed calls ----

void Component::CallLater(const std::string& name, float delaySeconds) {
    auto it = callTable_.find(name);
    if (it == callTable_.end()) {
        LogError("CallLater: no method named '" + name + "' on " + (object_ ? object_->name : "?"));
        return;
    }
    if (destroyed_ || !*token_) return;
    // A negative delay counts as 0: at time 12.5 a delay of -1 is due at 12.5. A repeated call
    // adds a second entry rather than moving the first.
    State().calls.push_back(DelayedCall{this, token_, name, Time::now() + std::max(0.0f, delaySeconds),
                                        Time::frame(), it->second});
}

bool Component::IsCallPending(const std::string& name) const {
    for (auto& c : State().calls) {
        if (c.owner == this && !c.over && c.name == name && c.token && *c.token) return true;
    }
    return false;
}

int Component::PendingCallCount(const std::string& name) const {
    int n = 0;
    for (auto& c : State().calls) {
        if (c.owner == this && !c.over && c.name == name && c.token && *c.token) ++n;
    }
    return n;
}

bool Component::IsCallPending() const {
    for (auto& c : State().calls) {
        if (c.owner == this && !c.over && c.token && *c.token) return true;
    }
    return false;
}

void Component::CancelCall(const std::string& name) {
    for (auto& c : State().calls) {
        // Marked, not erased, so the places of other entries in the shared list do not shift.
        if (c.owner == this && c.name == name) c.over = true;
    }
}

void Component::CancelCall() {
    for (auto& c : State().calls) {
        if (c.owner == this) c.over = true;
    }
}

// ---- lifecycle plumbing ----

bool& ComponentAccess::AwaitingWake(Component& c) {
    return c.awaitingWake_;
}

void ComponentAccess::RunStart(Component& c) {
    c.startQueued_ = false;
    // A component switched off before its turn stays unstarted, and with the queue flag cleared
    // above, SetLive queues it again when it next goes live.
    if (c.started_ || !c.live_ || c.destroyed_) return;
    c.started_ = true;
    AssertWired(c); // a component added outside a build has had its fields set by now
    c.Start();
}

void ComponentAccess::Wake(Component& c) {
    if (c.created_ || c.destroyed_ || !*c.token_) return;
    if (!c.object_->IsActive()) return; // woken on first activation
    c.created_ = true;
    constexpr unsigned kListed =
        kHookUpdate | kHookFixedUpdate | kHookPostUpdate | kHookAppPause | kHookAppQuit;
    if (c.hookMask_ & kListed) State().woken.push_back({&c, c.token_, c.serial_});
    if (c.hookMask_ & kHookDrawnOnly) State().drawnOnly.push_back({&c, c.token_, c.serial_});
    // Set before OnCreate and SetLive, so that EnterTickLists takes these bits as held and adds no
    // second entry beside the one JoinWoken will add.
    c.ticking_ = TickMask(c);
    c.OnCreate();
    // OnCreate may have ended the component, which must then not go live.
    if (!*c.token_ || c.destroyed_) return;
    SetLive(c, c.enabled_ && c.object_->IsActive());
}

void ComponentAccess::SetLive(Component& c, bool live) {
    if (c.live_ == live) return;
    c.live_ = live;
    if (live) {
        // Bits are missing here when CompactTickList dropped the component while it was off, or
        // when drawing began in the meantime.
        if (c.created_ && (TickMask(c) & ~c.ticking_)) EnterTickLists(c);
        c.OnEnable();
        if (!c.started_ && !c.startQueued_ && !c.destroyed_) {
            c.startQueued_ = true;
            State().startQueue.push_back({&c, c.token_});
        }
    } else {
        // Its tick entries stay for now; CompactTickList removes them if it is still off by then.
        c.OnDisable();
    }
}

void ComponentAccess::JoinWoken() {
    auto& st = State();
    if (st.woken.empty()) return;
    // Taken out whole, so a later wake starts a new batch.
    auto woken = std::move(st.woken);
    st.woken.clear();
    std::stable_sort(woken.begin(), woken.end(),
                     [](const HookEntry& a, const HookEntry& b) { return a.serial < b.serial; });
    // Keeps each list sorted by serial, which the binary searches below depend on: 3 and 9 joined
    // by 5 become 3, 5, 9.
    auto join = [&](std::vector<HookEntry>& list, unsigned bit) {
        const size_t old = list.size();
        // A tick list takes those that were woken for it (their `ticking_`); the others by their hooks.
        const bool tick = (kTickHooks & bit) != 0;
        for (const HookEntry& e : woken)
            if (e.alive() && ((tick ? e.c->ticking_ : e.c->hookMask_) & bit)) list.push_back(e);
        if (list.size() == old) return;
        // Usually the newcomers are the newest components: then they simply go at the end.
        if (old > 0 && list[old - 1].serial > list[old].serial)
            std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(old), list.end(),
                               [](const HookEntry& a, const HookEntry& b) { return a.serial < b.serial; });
    };
    join(st.update, kHookUpdate);
    join(st.fixedUpdate, kHookFixedUpdate);
    join(st.postUpdate, kHookPostUpdate);
    join(st.appPause, kHookAppPause);
    join(st.appQuit, kHookAppQuit);
}

std::vector<HookEntry>& ComponentAccess::TickList(unsigned bit) {
    auto& st = State();
    return bit == kHookUpdate ? st.update : bit == kHookFixedUpdate ? st.fixedUpdate : st.postUpdate;
}

namespace {
constexpr unsigned kTickBits[] = {kHookUpdate, kHookFixedUpdate, kHookPostUpdate};

bool BySerial(const HookEntry& e, std::uint64_t serial) {
    return e.serial < serial;
}
} // namespace

void ComponentAccess::EnterTickLists(Component& c) {
    auto& st = State();
    for (unsigned bit : kTickBits) {
        if (!(TickMask(c) & bit) || (c.ticking_ & bit)) continue;
        auto& list = TickList(bit);
        const auto at = std::lower_bound(list.begin(), list.end(), c.serial_, BySerial);
        const std::ptrdiff_t p = at - list.begin();
        list.insert(at, HookEntry{&c, c.token_, c.serial_});
        c.ticking_ |= bit;
        if (st.walk.list == &list) {
            // Before the walk's place: already passed (its hook ran, or it was not live, when the walk
            // went by); after it: visited in turn.
            if (p <= st.walk.cursor) ++st.walk.cursor;
            // The walk's end moves with the longer list, so its last entry is still reached.
            ++st.walk.end;
        }
    }
}

unsigned ComponentAccess::TickMask(const Component& c) {
    unsigned m = c.hookMask_ & kTickHooks;
    // Until drawing starts, a drawn-only component has no tick bits and so enters no tick list.
    if ((c.hookMask_ & kHookDrawnOnly) && !State().drawing) m = 0;
    return m;
}

void ComponentAccess::StartDrawing() {
    auto& st = State();
    // Must come first: without it TickMask stays 0 for drawn-only components and the loop below
    // would enter none of them.
    st.drawing = true;
    JoinWoken(); // those woken since the last join go in first, as they were woken
    for (const HookEntry& e : st.drawnOnly)
        if (e.alive() && e.c->live_ && e.c->created_ && !e.c->destroyed_) EnterTickLists(*e.c);
}

void ComponentAccess::LeaveTickLists(Component& c) {
    auto& st = State();
    for (unsigned bit : kTickBits) {
        if (!(c.ticking_ & bit)) continue;
        c.ticking_ &= ~bit;
        auto& list = TickList(bit);
        auto at = std::lower_bound(list.begin(), list.end(), c.serial_, BySerial);
        if (at == list.end() || at->c != &c) continue; // still waiting to join: it joins dead, skipped
        const std::ptrdiff_t p = at - list.begin();
        list.erase(at);
        if (st.walk.list == &list) {
            // With the cursor at 2 and entry 2 erased, the cursor goes to 1, and the next step
            // lands on the entry that slid into place 2.
            if (p <= st.walk.cursor) --st.walk.cursor; // the walk goes on with the entry after it
            if (p < st.walk.end) --st.walk.end;
        }
    }
}

void ComponentAccess::CompactTickList(std::vector<HookEntry>& list, unsigned bit) {
    std::erase_if(list, [bit](const HookEntry& e) {
        if (!e.alive()) return true;
        if (e.c->live_) return false;
        // Clearing the bit lets SetLive see that the component has to be entered again. The walk's
        // cursor is not adjusted here, so the list must not be compacted during its own walk.
        e.c->ticking_ &= ~bit;
        return true;
    });
}

void ComponentAccess::StopTimed(Component& c) {
    c.StopAllRoutines();
    c.CancelCall();
}

void ComponentAccess::Kill(Component& c) {
    if (c.destroyed_) return;
    SceneObject::LookupsChanged();
    // Runs OnDisable before OnDestroy, and before the destroyed mark is set.
    SetLive(c, false);
    // Set ahead of OnDestroy, so a nested Kill returns at once and no new routine or delayed call
    // is accepted.
    c.destroyed_ = true;
    if (c.ticking_) LeaveTickLists(c);
    // A component that was not woken had no OnCreate, so it gets no OnDestroy.
    if (c.created_) c.OnDestroy();
    StopTimed(c);
    *c.token_ = false;
}

void ComponentAccess::DestroyHandle(RoutineState& s) {
    // A coroutine cannot be destroyed while it executes. One that stops itself is just marked, and
    // ResumeRoutine frees its frame after it suspends.
    if (s.handle && !s.running) {
        s.handle.destroy();
        s.handle = {};
    }
}

void ComponentAccess::AdoptRoutine(Component& owner, const std::shared_ptr<RoutineState>& s) {
    s->owner = &owner;
    // Listed with the owner before the first resume, so a routine that finishes at once is found
    // and removed again.
    owner.routines_.push_back(s);
    State().routines.push_back(s);
    ResumeRoutine(s);
}

void ComponentAccess::ResumeRoutine(const std::shared_ptr<RoutineState>& s) {
    if (s->IsOver() || !s->handle) return;
    // The old wait is cleared before resuming, so whatever wait the routine sets during this run
    // is kept.
    s->wait = RoutineWait{};
    s->running = true;
    s->handle.resume();
    s->running = false;
    if (s->IsOver()) {
        DestroyHandle(*s);
        Component* owner = s->owner;
        // The owner of a cancelled routine may be gone, so its list is touched only after a normal
        // finish.
        if (owner && !s->cancelled) std::erase(owner->routines_, s);
    }
}

} // namespace engine
