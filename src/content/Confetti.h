#pragma once
// Confetti over a screen: a canvas of its own (above the screen's, below its fades) with pieces that
// burst up from two points near the top, flutter down and are gone in a few seconds. Drawn only; a
// random source of its own.
namespace content {
void AddUiConfetti();
}
