#pragma once
// Human figures built from primitives on a small named skeleton (one bone is "spine.001"), with an
// Animator on the figure root that plays the procedural clips "on", "idle", "climb", "win_1",
// "dance", "SadIdle" and "lose_1".
#include "platform/render/data/Render.h"

namespace engine {
class SceneObject;
}

namespace content {

// Figure models; the last one is the uniform model every member wears when "pplsColor" is 1.
constexpr int kFigureModelCount = 4;

// Builds figure `model` (0 .. kFigureModelCount - 1) under `parent`, about 1 unit tall, standing on
// the parent's origin and facing +z. `body` tints the clothes (null: the model's own colours).
// Returns the figure root, which carries the Animator.
engine::SceneObject& BuildFigure(engine::SceneObject& parent, int model, const engine::MaterialRef& body = nullptr);

} // namespace content
