#pragma once
// Draws the debug options panel (platform/services/DebugPanel) as an ImGui window over the top of the
// game's view while it is shown: each category under its name, integer fields with their step buttons
// and range, buttons across the width; the keyboard focus is framed and text typed from the keyboard
// shown beside its field. The window's close box hides the panel. Inside an ImGui frame.
#include "platform/present/Input.h"

namespace present {

void DrawDebugPanel(const Viewport& view);

} // namespace present
