#pragma once
// Human figures built from primitives on a small named skeleton, with an Animator and the procedural
// clips of FigureAnimation on the figure root ("on", "idle", "climb", "win_1", "dance", "SadIdle",
// "lose_1").
//
// Skeleton (bone objects, parent first; every bone's rest rotation is the identity):
//   root -> hips -> spine.001 (the waist: bending it bends the whole upper body) -> spine.002 (chest)
//        -> neck -> head;  spine.002 -> upper_arm.L/R -> forearm.L/R -> hand.L/R;
//   hips -> thigh.L/R -> shin.L/R -> foot.L/R.   ".R" is the figure's right, on +x.
// The visible parts are children of the bones ("<bone>.mesh", ...), so posing a bone moves its parts.
#include "platform/render/data/LodMesh.h"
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
engine::SceneObject& BuildFigure(engine::SceneObject& parent, int model,
                                 const engine::MaterialRef& body = nullptr);

// The simplified meshes of a figure for engine::LodMesh (low-poly parts, no eyes).
engine::LodMeshDataRef FigureLodData();

} // namespace content
