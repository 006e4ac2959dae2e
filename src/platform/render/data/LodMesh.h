#pragma once
// Level-of-detail meshes: a LodMesh component swaps the meshes of the renderers it has collected for
// simpler ones by distance from the main camera, and hides them all beyond its disappear distance
// unless it never culls. The renderer asks it, every frame, which mesh each collected renderer shows;
// the renderers themselves keep their full mesh names.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {

class MeshRenderer;

// The simplified meshes of a character. From `distance` on (levels in ascending distance) a collected
// renderer shows the level's replacement for its full mesh name; a name the level does not list keeps
// its mesh, and an empty replacement hides that renderer.
struct LodMeshData {
    struct Level {
        float distance = 0;
        std::vector<std::pair<std::string, std::string>> meshes; // full mesh name -> replacement
    };
    std::string name;
    std::vector<Level> levels;
};
using LodMeshDataRef = std::shared_ptr<const LodMeshData>;

class LodMesh : public Component {
public:
    LodMeshDataRef meshData;
    bool neverCull = true;
    // Beyond this distance nothing of the object shows (when neverCull is off); 0 or less: never.
    float disappearDistance = 0;

    // Collects every MeshRenderer of the object and its children (inactive ones included), replacing
    // what was collected before.
    void CollectMeshes();
    const std::vector<Ref<MeshRenderer>>& collected() const { return collected_; }

    // Index into meshData->levels in use at `distance`: -1 for the full meshes, kHidden when culled.
    static constexpr int kHidden = -2;
    int LevelAt(float distance) const;
    // The mesh a renderer shows at that level: its own mesh, a replacement, or "" when hidden.
    const std::string& MeshFor(const MeshRenderer& renderer, int level) const;

private:
    std::vector<Ref<MeshRenderer>> collected_;
};

} // namespace engine
