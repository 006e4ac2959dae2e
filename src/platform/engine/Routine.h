#pragma once
// Timed routines as C++20 coroutines. A member function returning Routine is started with
// Component::StartRoutine; its body runs at once up to its first wait, and the engine resumes it once
// per frame (after Update) when its wait is over. Waits:
//   co_await WaitSeconds(s);      scaled time; stands still at time scale 0; 0 lasts until next frame
//   co_await NextFrame();
//   co_await WaitRealSeconds(s);  unscaled real time
//   co_await WaitUntil(pred);     checked once per frame
//   co_await OtherRoutine();      runs the other routine (same owner) and waits for it to end
#include <coroutine>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Component;

struct RoutineWait {
    enum Kind { None, Frame, Scaled, Real, Until, Child } kind = None;
    double until = 0;
    long long afterFrame = 0;
    std::function<bool()> pred;
    std::weak_ptr<struct RoutineState> child;
};

struct RoutineState {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    std::string name;
    RoutineWait wait;
    bool running = false;
    bool done = false;
    bool cancelled = false;
    bool IsOver() const { return done || cancelled; }
};

class Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        Routine get_return_object() {
            state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            return Routine(state);
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : state_(std::move(o.state_)) {}
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();

    // Taking the state is how the engine adopts the routine; a Routine never started is destroyed.
    std::shared_ptr<RoutineState> Release() { return std::move(state_); }
    bool valid() const { return state_ != nullptr; }

    // Awaiting a routine from another routine.
    struct ChildAwaiter {
        std::shared_ptr<RoutineState> child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(std::coroutine_handle<promise_type> parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

private:
    explicit Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    std::shared_ptr<RoutineState> state_;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) { h.promise().state->wait = wait; }
    void await_resume() const noexcept {}
};
} // namespace detail

detail::WaitAwaiter WaitSeconds(double seconds);
detail::WaitAwaiter NextFrame();
detail::WaitAwaiter WaitRealSeconds(double seconds);
detail::WaitAwaiter WaitUntil(std::function<bool()> pred);

} // namespace engine
