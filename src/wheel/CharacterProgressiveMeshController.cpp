/*
 * Gives a character its simplified meshes, decided once in Start from the stored frame rate.
 */
#include "wheel/CharacterProgressiveMeshController.h"

#include "abtest/ABManager.h"
#include "game/SettingsKeys.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Settings.h"

void CharacterProgressiveMeshController::Start() {
    if (!ABManager::Instance) return;
    const float fps = engine::Settings::GetFloat(keys::kFPSCount, 1000.0f);
    // An unmeasured rate reads as 1000, so full meshes stay for a threshold below that; a rate
    // equal to the threshold counts as slow.
    if (fps > static_cast<float>(ABManager::Instance->MinFPSCount)) return;
    auto* lod = GetComponent<engine::LodMesh>();
    if (!lod) lod = &object().AddComponent<engine::LodMesh>();
    lod->meshData = progressiveMesh;
    lod->neverCull = false;
    lod->disappearDistance = kDisappearDistance;
    lod->CollectMeshes();
}
