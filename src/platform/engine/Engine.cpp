#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/EngineState.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Wiring.h"

namespace engine {

namespace {
constexpr double kWaitEpsilon = 1e-6;
// Sums of frame times in doubles drift by rounding: a fixed step short by no more than this is due, and
// a run of N seconds ends that much early rather than one frame late.
constexpr double kRoundingSlack = 1e-9;
// Every kCompactEveryFrames frames the tick lists are cleared of the entries of components that are
// not live, and the other hook lists longer than kCompactAbove of those of destroyed components
// (shorter lists only skip them).
constexpr size_t kCompactAbove = 64;
constexpr long long kCompactEveryFrames = 30;

template <class F> void ForEachLive(std::vector<HookEntry>& list, F&& fn) {
    // By index, without copying the entry's token: a hook may add components (growing the list), and
    // an entry is only read before its hook runs.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        const HookEntry& e = list[i];
        if (!e.alive()) continue;
        Component* c = e.c;
        // Tested just before each call, since an earlier hook in the same pass may have disabled
        // this component or destroyed its object.
        if (!c->IsActiveAndEnabled() || !c->HasStarted()) continue;
        fn(*c);
    }
}

// A walk of a tick list: every entry is of a component that is not destroyed, and the walk's place is
// kept right while entries come and go (ComponentAccess::EnterTickLists and LeaveTickLists).
template <class F> void ForEachTicking(std::vector<HookEntry>& list, F&& fn) {
    auto& walk = State().walk;
    const EngineState::TickWalk outer = walk;
    walk.list = &list;
    walk.end = static_cast<std::ptrdiff_t>(list.size());
    // Components and their objects lie all over the heap, and each call waits for its component's
    // line: the walk fetches a few entries ahead, the component first, then (once it is in) what its
    // object's transform holds for the frame. Every listed component is alive (it leaves the list at
    // once when destroyed), so the pointers read ahead are sound; a prefetch changes nothing else.
    constexpr std::ptrdiff_t kComponentAhead = 8, kObjectAhead = 4;
    for (walk.cursor = 0; walk.cursor < walk.end; ++walk.cursor) {
        const auto size = static_cast<std::ptrdiff_t>(list.size());
        if (walk.cursor + kComponentAhead < size) {
            const auto* ahead =
                reinterpret_cast<const char*>(list[static_cast<size_t>(walk.cursor + kComponentAhead)].c);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 63);
        }
        if (walk.cursor + kObjectAhead < size)
            list[static_cast<size_t>(walk.cursor + kObjectAhead)].c->object().transform.PrefetchFrameData();
        Component* c = list[static_cast<size_t>(walk.cursor)].c;
        if (!c->IsActiveAndEnabled() || !c->HasStarted()) continue;
        fn(*c);
    }
    walk = outer;
}

void Compact(std::vector<HookEntry>& list) {
    std::erase_if(list, [](const HookEntry& e) { return !e.alive(); });
}

bool WaitOver(const RoutineWait& w) {
    switch (w.kind) {
    case RoutineWait::None:
        return true;
    case RoutineWait::Frame:
        return Time::frame() > w.afterFrame;
    case RoutineWait::Scaled:
        return Time::frame() > w.afterFrame && Time::now() + kWaitEpsilon >= w.until;
    case RoutineWait::Real:
        return Time::frame() > w.afterFrame && Time::realtime() + kWaitEpsilon >= w.until;
    case RoutineWait::Until:
        return !w.pred || w.pred();
    case RoutineWait::Child: {
        auto c = w.child.lock();
        return !c || c->IsOver();
    }
    }
    return true;
}

void DestroyScene(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    // The objects stay listed (dead) until the scene itself goes: removing them one by one from the
    // front of a list of thousands made a teardown quadratic.
    auto& st = State();
    Scene* previous = st.tearingDown;
    st.tearingDown = scene.get();
    auto roots = scene->roots();
    for (SceneObject* r : roots)
        SceneObject::DestroyNow(*r);
    // Objects left (children detached earlier than their parents died, objects made by OnDestroy)
    // go too; the list may grow while this runs.
    for (size_t i = 0; i < scene->objects().size(); ++i)
        if (!scene->objects()[i]->IsDestroyed()) SceneObject::DestroyNow(*scene->objects()[i]);
    st.tearingDown = previous;
    scene.reset();
    SceneObject::LookupsChanged();
}
} // namespace

EngineState& State() {
    static EngineState* s = new EngineState();
    return *s;
}

Engine& Engine::Get() {
    static Engine* e = new Engine();
    return *e;
}

Engine::Engine() : clock_(std::make_unique<VirtualClock>()) {}

VirtualClock* Engine::virtualClock() {
    return dynamic_cast<VirtualClock*>(clock_.get());
}

void Engine::UseClock(std::unique_ptr<Clock> clock) {
    if (!clock) return;
    clock_ = std::move(clock);
    firstFrame_ = true;
}

void Engine::Reset(std::unique_ptr<Clock> clock) {
    auto& st = State();
    if (beforeSceneTeardown) beforeSceneTeardown();
    DestroyScene(st.active);
    DestroyScene(st.persistent);
    st.building = nullptr;
    st.pendingLoad.reset();
    st.activeSceneChanged.Clear();
    st.afterFirstLoad.clear();
    st.firstLoadDone = false;
    for (auto* l : {&st.update, &st.fixedUpdate, &st.postUpdate, &st.appPause, &st.appQuit, &st.startQueue,
                    &st.pendingWake, &st.woken, &st.drawnOnly})
        l->clear();
    st.drawing = false;
    st.destroyQueue.clear();
    st.routines.clear();
    st.calls.clear();
    st.objectGraveyard.clear();
    st.componentGraveyard.clear();
    DrainMainThreadQueue();
    clock_ = clock ? std::move(clock) : std::make_unique<VirtualClock>();
    buildDepth_ = 0;
    peakObjects_ = 0;
    accumulator_ = 0;
    lastClock_ = 0;
    firstFrame_ = true;
    Time::now_ = Time::unscaledNow_ = Time::fixedNow_ = 0;
    Time::delta_ = Time::unscaledDelta_ = 0;
    Time::scale_ = 1;
    Time::frame_ = 0;
    Time::targetFps_ = -1;
    Time::inFixed_ = false;
    physicsStep = nullptr;
    pollInput = nullptr;
    render = nullptr;
    replayInput = nullptr;
    beforeSceneTeardown = nullptr;
    phase_ = Phase::Between;
}

void Engine::BeginBuild() {
    ++buildDepth_;
}

void Engine::EndBuild() {
    if (buildDepth_ == 0) return;
    if (--buildDepth_ > 0) return;
    auto& st = State();
    auto pending = std::move(st.pendingWake);
    st.pendingWake.clear();
    for (auto& e : pending) {
        if (!e.alive()) continue;
        ComponentAccess::AwaitingWake(*e.c) = false;
        AssertWired(*e.c); // the scene or template has set every field before anything wakes
    }
    for (auto& e : pending) {
        if (e.alive()) ComponentAccess::Wake(*e.c);
    }
}

int Engine::liveObjectCount() const {
    // Every frame: the loaded scenes are read in place (Scene::Loaded builds a list).
    const auto& st = State();
    return (st.active ? st.active->liveObjectCount() : 0) +
           (st.persistent ? st.persistent->liveObjectCount() : 0);
}

int Engine::tickingHookCount() const {
    ComponentAccess::JoinWoken();
    int n = 0;
    for (auto* l : {&State().update, &State().fixedUpdate, &State().postUpdate})
        for (const HookEntry& e : *l)
            n += e.alive() && e.c->IsActiveAndEnabled() && e.c->HasStarted();
    return n;
}

int Engine::routineCount() const {
    int n = 0;
    for (auto& s : State().routines)
        if (!s->IsOver()) ++n;
    return n;
}

void Engine::AppPause(bool paused) {
    ComponentAccess::JoinWoken();
    ForEachLive(State().appPause, [&](Component& c) { c.OnAppPause(paused); });
    if (commitSettings) commitSettings();
}

void Engine::AppQuit() {
    ComponentAccess::JoinWoken();
    ForEachLive(State().appQuit, [&](Component& c) { c.OnAppQuit(); });
    if (commitSettings) commitSettings();
}

namespace {

void RunStarts() {
    auto& st = State();
    // Taken out whole, so a component queued by a Start waits for the next frame's pass.
    auto queue = std::move(st.startQueue);
    st.startQueue.clear();
    for (auto& e : queue) {
        if (e.alive()) ComponentAccess::RunStart(*e.c);
    }
    ComponentAccess::JoinWoken();
}

void RunRoutines() {
    auto& st = State();
    const size_t n = st.routines.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<RoutineState> s = st.routines[i];
        if (s->IsOver() || s->running) continue;
        if (!WaitOver(s->wait)) continue;
        ComponentAccess::ResumeRoutine(s);
    }
    std::erase_if(st.routines, [](auto& s) { return s->IsOver(); });

    const size_t m = st.calls.size();
    for (size_t i = 0; i < m; ++i) {
        DelayedCall& c = st.calls[i];
        if (c.over || !c.token || !*c.token) continue;
        if (Time::frame() <= c.afterFrame || Time::now() + kWaitEpsilon < c.due) continue;
        // Marked before the call so it cannot run twice; c is not touched after fn(), which may
        // leave it dangling.
        c.over = true;
        auto fn = c.fn; // the call may add calls (reallocating the list)
        fn();
    }
    std::erase_if(st.calls, [](const DelayedCall& c) { return c.over || !c.token || !*c.token; });
}

} // namespace

void Engine::LoadQueuedScene() {
    RunQueuedLoad();
}

void Engine::RunQueuedLoad() {
    auto& st = State();
    if (!st.pendingLoad) return;
    const int index = *st.pendingLoad;
    st.pendingLoad.reset();
    const std::string previous = st.active ? st.active->name() : std::string();
    if (beforeSceneTeardown) beforeSceneTeardown();
    DestroyScene(st.active);
    st.objectGraveyard.clear();
    st.componentGraveyard.clear();
    st.active = std::make_unique<Scene>();
    st.active->name_ = st.registry[index].name;
    st.active->buildIndex_ = index;
    st.building = st.active.get();
    SceneObject::LookupsChanged();
    BeginBuild();
    st.registry[index].builder(*st.active);
    st.building = nullptr;
    EndBuild();
    st.activeSceneChanged.Raise(previous, st.active->name());
    if (!st.firstLoadDone) {
        st.firstLoadDone = true;
        auto fns = std::move(st.afterFirstLoad);
        st.afterFirstLoad.clear();
        for (auto& fn : fns)
            fn();
    }
}

void Engine::Frame() {
    auto& st = State();
    // Time.
    const double nowClock = clock_->BeginFrame();
    double real = firstFrame_ ? 0.0 : nowClock - lastClock_;
    if (real < 0) real = 0;
    lastClock_ = nowClock;
    firstFrame_ = false;
    const double d = std::min(real, static_cast<double>(Time::kMaxDelta));
    Time::frame_++;
    Time::unscaledDelta_ = static_cast<float>(d);
    Time::unscaledNow_ += d;
    Time::delta_ = static_cast<float>(d * Time::scale_);
    Time::now_ += d * Time::scale_;

    // Drawn frames start (or stop): the updates that matter to them only join the walk (or join it no
    // more when woken).
    if (static_cast<bool>(render) != st.drawing) {
        if (render)
            ComponentAccess::StartDrawing();
        else
            st.drawing = false;
    }

    phase_ = Phase::Poll;
    if (pollInput) pollInput();
    if (replayInput) replayInput(Phase::Poll);
    phase_ = Phase::Step;
    if (deliverInput) deliverInput();
    RunStarts();

    accumulator_ += d * Time::scale_;
    const double fixedStep = Time::fixedDelta_;
    if (Time::scale_ > 0) {
        while (accumulator_ + kRoundingSlack >= fixedStep) {
            accumulator_ -= fixedStep;
            Time::inFixed_ = true;
            Time::fixedNow_ += fixedStep;
            ForEachTicking(st.fixedUpdate, [](Component& c) { c.FixedUpdate(); });
            if (physicsStep) physicsStep(static_cast<float>(fixedStep));
            Time::inFixed_ = false;
        }
    }

    ForEachTicking(st.update, [](Component& c) { c.Update(); });
    RunRoutines();
    ForEachTicking(st.postUpdate, [](Component& c) { c.PostUpdate(); });

    phase_ = Phase::Render;
    if (render) render();
    if (replayInput) replayInput(Phase::Render);
    phase_ = Phase::Between;

    // End of frame.
    auto destroys = std::move(st.destroyQueue);
    st.destroyQueue.clear();
    if (!destroys.empty()) {
        SceneObject::BeginDestroyBatch();
        for (auto& r : destroys)
            if (r) SceneObject::DestroyNow(*r);
        SceneObject::EndDestroyBatch();
    }
    peakObjects_ = std::max(peakObjects_, liveObjectCount());
    st.objectGraveyard.clear();
    st.componentGraveyard.clear();
    if (commitSettings) commitSettings();

    RunQueuedLoad();

    DrainMainThreadQueue();
    if (Time::frame_ % kCompactEveryFrames == 0) {
        ComponentAccess::CompactTickList(st.update, kHookUpdate);
        ComponentAccess::CompactTickList(st.fixedUpdate, kHookFixedUpdate);
        ComponentAccess::CompactTickList(st.postUpdate, kHookPostUpdate);
        for (auto* l : {&st.appPause, &st.appQuit, &st.drawnOnly})
            if (l->size() > kCompactAbove) Compact(*l);
    }
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i)
        Frame();
}

void Engine::RunSeconds(double seconds) {
    const double end = Time::unscaledNow() + seconds - kRoundingSlack;
    while (Time::unscaledNow() < end)
        Frame();
}

void Time::SetScale(float s) {
    // NaN or infinity would stay in Time::now_ once added, and a negative scale would turn time
    // back. Zero is valid and pauses scaled time.
    if (!std::isfinite(s) || s < 0) {
        LogError("time scale must be a finite number >= 0; keeping " + std::to_string(scale_));
        return;
    }
    scale_ = s;
}

double Time::realtime() {
    return Engine::Get().clock().Now();
}

} // namespace engine
