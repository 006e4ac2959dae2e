/*
 * Two pairs of steps, one for the component's own camera and one for any camera, save and restore
 * the global fog switch. Both share previousFogState, so each begin needs its end before the next
 * begin overwrites the saved value.
 */
#include "level/FogController.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"

using namespace engine;

void FogController::OnEnable() {
    listening_ = true;
}
void FogController::OnDisable() {
    listening_ = false;
}

void FogController::OnPreRender() {
    previousFogState = RenderSettings::fog;
    RenderSettings::fog = false;
}

void FogController::OnPostRender() {
    RenderSettings::fog = previousFogState;
}

void FogController::BeginCameraRendering(Camera& camera) {
    if (!listening_ || camera.object().CompareTag("MainCamera")) return;
    previousFogState = RenderSettings::fog;
    RenderSettings::fog = false;
}

void FogController::EndCameraRendering(Camera& camera) {
    if (!listening_ || camera.object().CompareTag("MainCamera")) return;
    RenderSettings::fog = previousFogState;
}
