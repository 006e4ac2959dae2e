#pragma once
// The first frame's mesh code compiled before the window exists. With Mesa's software rasteriser a
// program's machine code is made on its first draw, for the states it is drawn with, and kept in the
// shader cache on disk. Workers with a display connection and a GL context of their own (on a hidden
// window of the visual the game's window gets) draw the mesh program as the first frame does, starting
// as soon as the driver is loaded instead of once the game's window and context exist; the first frame
// then finds their code in the cache. Desktop X11 only; elsewhere, and with the shader cache off,
// nothing starts and the window warms the code itself.

namespace present {

// Whether Mesa keeps what it compiles in its shader cache (unless the environment turns it off).
bool ShaderCacheOn();

// Starts the workers, once the GL driver is loaded (the driver's prefetch thread calls it). Nothing
// starts without an X display that SDL would use, or when a step fails (logged).
void StartEarlyMeshCode();
// Whether the workers were started (read after the prefetch thread was joined).
bool EarlyMeshCodeStarted();
// Waits for them and closes their display; safe to call more than once, and when none started. Only
// once the prefetch thread was joined.
void FinishEarlyMeshCode();

} // namespace present
