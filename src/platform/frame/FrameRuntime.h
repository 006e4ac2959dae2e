#pragma once
// The frame runtime: plugs the engine's own layers into the frame (platform/engine/Engine.h), which
// knows none of them. After input is polled the pointer dispatcher delivers the frame's movement; the
// settings store commits at the end of each frame and on pause and quit; the UI answers what lies
// under the pointer. Physics plugs in apart (PhysicsWorld::Install), as a run may go without it.
namespace engine {

class FrameRuntime {
public:
    // Idempotent. What it plugs in stays across Engine::Reset.
    static void Install();
};

} // namespace engine
