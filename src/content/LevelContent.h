#pragma once
// The level's part of the game scene: the level builder with its piece templates, round tables and
// palettes, the A/B manager, and the buildings along the track.
namespace engine {
class SceneObject;
}

namespace content {

// Adds the level objects to the game scene being built. `wheel` is the wheel's root object (the
// builder places the ring's start and reads the wheel's position). Registers the piece templates on
// first use.
void AddLevelObjects(engine::SceneObject& wheel);

} // namespace content
