#pragma once
// Keeps fog off for every camera but the main one. On a camera, its pre-render step saves the global
// fog switch and turns fog off, and its post-render step restores it. While enabled it also handles
// the render pipeline's begin- and end-camera steps: a camera not tagged "MainCamera" renders with
// fog off, and the switch is restored after it. The main camera always renders with the scene's fog.
#include "platform/engine/Component.h"

namespace engine {
class Camera;
}

class FogController : public engine::Component {
public:
    bool previousFogState = false;

    void OnEnable() override;
    void OnDisable() override;

    // The camera this component sits on is about to render / has rendered.
    void OnPreRender();
    void OnPostRender();
    // Any camera begins / ends rendering.
    void BeginCameraRendering(engine::Camera& camera);
    void EndCameraRendering(engine::Camera& camera);

private:
    bool listening_ = false;
};
