#pragma once
// Scene data: registers the scenes ("Main" first, build index 0, then "Win" and "Lose") and every
// template with the engine. Called once at start-up, before the first scene is loaded.
namespace content {

void RegisterContent();

} // namespace content
