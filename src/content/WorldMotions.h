#pragma once
// The scenic world motions of the game scene: the world-bend effect "WorldBend" and the pivot
// "Pivot" (PivotMover) that bends it, with the level hook that starts the motions when the run
// starts. Which levels move is scene data (RaceFormStarter below): from the third level on, every
// fourth level opens with a wave (then the choice of a curve), the others with the choice of a curve;
// the first levels stay straight while the player learns to steer.
//
// The bend starts at the pivot: while a curve's pivot lies ahead the world is straight up to it and
// bends beyond it; once the pivot rides on the wheel the world bends from the wheel on. The bend is
// drawn only; the track's physics stays straight.
namespace engine {
class SceneObject;
}

namespace content {

// Adds the bend and the pivot to the game scene being built; `wheel` carries CirlceMover and
// `camera` CameraMover.
void AddWorldMotions(engine::SceneObject& wheel, engine::SceneObject& camera);

} // namespace content
