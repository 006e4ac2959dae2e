#pragma once
// The engine: owns the scenes and runs the frame.
//
// One frame (Frame()):
//   clock -> time; poll input; deliver input: the frame's pointer movement as one drag (pointer
//   events to UI and play area)
//   Start of pending components
//   while the fixed accumulator (scaled time) holds a step: FixedUpdate -> physics step -> contacts
//   Update -> routines and delayed calls whose wait is over -> PostUpdate
//   render (windowed only)
//   end of frame: deferred destroys -> commit settings -> queued scene load -> main-thread queue
// Nothing is removed from a list while it is iterated: loops run over snapshots; removals and scene
// loads are queued.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"

namespace engine {

class Scene;
class SceneObject;
struct RoutineState;

class Engine {
public:
    static Engine& Get();

    // Tears everything down (every scene, the persistent one included, and all queues), resets time
    // and installs a new clock; the scene registry and templates stay. Used at start-up and by tests.
    void Reset(std::unique_ptr<Clock> clock);
    Clock& clock() { return *clock_; }
    // Installs another clock between frames; game time goes on from where it stands (the next frame's
    // delta is 0). The browser's runner uses it to play a bot run on the virtual clock.
    void UseClock(std::unique_ptr<Clock> clock);
    // The clock as a virtual clock, or nullptr when the real clock runs.
    VirtualClock* virtualClock();

    void Frame();
    // Performs a queued scene load now, between frames, as the end of a frame would. The windowed
    // program does so before its first frame, so that the first frame shown already shows the game.
    void LoadQueuedScene();
    void RunFrames(int count);
    // Runs frames until `seconds` of unscaled game time have passed.
    void RunSeconds(double seconds);

    // Application notifications, delivered to every component that overrides the hook. Pause and
    // quit commit the settings store at once (commitSettings).
    void AppPause(bool paused);
    void AppQuit();

    // Platform layers plug into the frame here (each may be empty). The frame knows none of them.
    //
    // The process-wide layers, plugged in once by the frame runtime (platform/frame/FrameRuntime.h)
    // and kept across Reset: the pointer movement of the frame, delivered after input is polled; the
    // settings commit at the end of the frame, on pause and on quit.
    std::function<void()> deliverInput;
    std::function<void()> commitSettings;
    // The plug-ins of one run, cleared by Reset: input polling and drawing (the windowed program),
    // the physics step (PhysicsWorld::Install).
    std::function<void()> pollInput;
    std::function<void(float)> physicsStep;
    std::function<void()> render;
    // Where the frame stands, for input that arrives from outside it (a recording notes the phase of
    // each input): between frames, polling input, stepping the game, drawing.
    enum class Phase { Between, Poll, Step, Render };
    Phase phase() const { return phase_; }
    // A replay's input, called right after input is polled (Phase::Poll) and right after the frame is
    // drawn (Phase::Render, also when nothing is drawn): the moments a window delivers input. One run.
    std::function<void(Phase)> replayInput;
    // Called when a scene is about to be torn down (physics uses it).
    std::function<void()> beforeSceneTeardown;

    // Build batches: components added while a batch is open are woken together when the outermost
    // batch closes (scene builders and Spawn use this, so fields are set before OnCreate).
    void BeginBuild();
    void EndBuild();
    bool IsBuilding() const { return buildDepth_ > 0; }

    int liveObjectCount() const;
    int peakLiveObjectCount() const { return peakObjects_; }
    int routineCount() const;
    // Per-frame hooks (FixedUpdate, Update, PostUpdate) that run this frame: of live, started
    // components.
    int tickingHookCount() const;
    long long framesRun() const { return Time::frame(); }

    // Internal: used by SceneObject, Component and the scene manager.
    struct Internal;

private:
    Engine();
    void RunQueuedLoad();
    friend struct Internal;
    std::unique_ptr<Clock> clock_;
    int buildDepth_ = 0;
    int peakObjects_ = 0;
    double accumulator_ = 0;
    double lastClock_ = 0;
    bool firstFrame_ = true;
    Phase phase_ = Phase::Between;
};

} // namespace engine
