/*
 * Picks a detail level from a distance, then translates a renderer's full mesh name into the one
 * to show at that level.
 */
#include "platform/render/data/LodMesh.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"

namespace engine {

void LodMesh::CollectMeshes() {
    collected_.clear();
    for (MeshRenderer* r : object().GetComponentsInChildren<MeshRenderer>(true))
        collected_.emplace_back(r);
}

// The last level reached wins, hence the ascending order: with levels at 10 and 25, distance 30
// gives 1, 12 gives 0 and 5 gives -1.
int LodMesh::LevelAt(float distance) const {
    if (!neverCull && disappearDistance > 0 && distance > disappearDistance) return kHidden;
    int level = -1;
    if (meshData) {
        for (size_t i = 0; i < meshData->levels.size(); ++i)
            if (distance >= meshData->levels[i].distance) level = static_cast<int>(i);
    }
    return level;
}

const std::string& LodMesh::MeshFor(const MeshRenderer& renderer, int level) const {
    // Static because the function returns a reference.
    static const std::string kNone;
    if (level == kHidden) return kNone;
    if (level < 0 || !meshData || level >= static_cast<int>(meshData->levels.size())) return renderer.mesh;
    for (auto& [full, simple] : meshData->levels[level].meshes)
        if (full == renderer.mesh) return simple;
    return renderer.mesh;
}

} // namespace engine
