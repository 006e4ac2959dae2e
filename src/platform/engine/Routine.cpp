/*
 * Implements how a coroutine's shared state is disposed of and what it waits for. The wait
 * functions only fill in a RoutineWait, which awaiting copies into the routine's state for the
 * engine to check. A Routine that still holds its state cancels and destroys the coroutine, while
 * one whose state was released leaves it alone.
 */
#include "platform/engine/Routine.h"

#include <exception>

#include "platform/engine/EngineState.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown only to learn its type; the exception ends here and does not reach whoever
        // resumed the routine.
        throw;
    } catch (const std::exception& e) {
        LogError(std::string("routine ") + state->name + " stopped by an exception: " + e.what());
    } catch (...) {
        LogError("routine " + state->name + " stopped by an exception");
    }
    state->done = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (state_) {
            state_->cancelled = true;
            ComponentAccess::DestroyHandle(*state_);
        }
        state_ = std::move(o.state_);
    }
    return *this;
}

Routine::~Routine() {
    if (state_) {
        state_->cancelled = true;
        ComponentAccess::DestroyHandle(*state_);
    }
}

bool Routine::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
    auto& ps = parent.promise().state;
    Component* owner = ps->owner;
    // Without an owner the child cannot be adopted, so it is cancelled and the parent carries on
    // at once.
    if (!owner) {
        child->cancelled = true;
        ComponentAccess::DestroyHandle(*child);
        return false;
    }
    ComponentAccess::AdoptRoutine(*owner, child);
    // A child that is already over leaves nothing to wait for, so the parent continues without
    // suspending.
    if (child->IsOver()) return false;
    ps->wait.kind = RoutineWait::Child;
    ps->wait.child = child;
    return true;
}

namespace detail {
WaitAwaiter Make(RoutineWait::Kind kind, double until) {
    WaitAwaiter a;
    a.wait.kind = kind;
    a.wait.until = until;
    a.wait.afterFrame = Time::frame();
    return a;
}
} // namespace detail

detail::WaitAwaiter WaitSeconds(double s) {
    // The end time is fixed at the call: at time 10, a wait of 2.5 ends at 12.5.
    return detail::Make(RoutineWait::Scaled, Time::now() + s);
}
detail::WaitAwaiter NextFrame() {
    return detail::Make(RoutineWait::Frame, 0);
}
detail::WaitAwaiter WaitRealSeconds(double s) {
    return detail::Make(RoutineWait::Real, Time::realtime() + s);
}
detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
    auto a = detail::Make(RoutineWait::Until, 0);
    a.wait.pred = std::move(pred);
    return a;
}

} // namespace engine
