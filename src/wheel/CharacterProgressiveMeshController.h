#pragma once
// CharacterProgressiveMeshController: on a slow device a character shows its simplified meshes.
// Before the first frame it reads the stored "FPSCount" (float, default 1000: not measured yet); when
// that is at most the A/B manager's MinFPSCount, the object gets (or keeps) a LodMesh with
// `progressiveMesh` as its mesh data, culling on, a disappear distance of kDisappearDistance, and
// every mesh of the object collected. Without an A/B manager there is no threshold: nothing changes.
#include "platform/engine/Component.h"
#include "platform/render/data/LodMesh.h"

class CharacterProgressiveMeshController : public engine::Component {
public:
    engine::LodMeshDataRef progressiveMesh; // set in the scene or template

    static constexpr float kDisappearDistance = 175.0f;

    void Start() override;
};
