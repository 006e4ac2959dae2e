#pragma once
// "PresentationTest": a showcase of the presentation layer (about 400 lit objects, 40 animated figures
// running on the track, fog, world bend, a trail, world labels and a Chinese UI). The window shows it
// instead of the game when PEOPLEWHEEL_TEST_SCENE=1 is set.
namespace content {

// Registers the scene (once; later calls do nothing).
void RegisterPresentationTestScene();

} // namespace content
