#pragma once
// "IconPose": the wheel of people posed on the track, seen from its side, for the game's icons
// (scripts/make-icons takes a picture of it). The window shows it instead of the game when
// PEOPLEWHEEL_TEST_SCENE=icon is set.
namespace content {

// Registers the scene (once; later calls do nothing).
void RegisterIconScene();

} // namespace content
