#pragma once
// The local ad network on screen, drawn with ImGui over the game's UI:
// - the banner: a strip at the bottom of the screen in its background colour; a press on it is a click;
// - a full-screen interstitial or rewarded ad: a clearly fake ad covering the game, with its countdown;
//   when the countdown ends a close button appears (and a rewarded ad says that it granted its reward);
//   a press on the ad is a click. The pointer dispatcher is blocked meanwhile, so the game behind gets
//   no input;
// - the mediation debugger window (when opened): the network mode, the service's state and every ad
//   unit with its format, state, last error code, retry count, loads and shows.
// Presses on these go to ImGui, which keeps them from the game.
#include "platform/present/Input.h"

struct ImFont;

namespace present {

// Inside an ImGui frame, after the UI. `view` is the game's view in the window (window pixels): the
// banner and the ad's layout sit in it, a full-screen ad's backdrop covers the whole window. `font` is
// the UI's font (nullptr: ImGui's current font).
void DrawAdOverlay(ImFont* font, const Viewport& view);

} // namespace present
