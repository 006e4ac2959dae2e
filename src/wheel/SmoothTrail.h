#pragma once
// SmoothTrail: keeps a trail effect object just behind the wheel. Every frame it moves toward the
// target's world position + (0, 0.2, -0.5) by clamp01(30 * frame time) of the remaining distance.
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class SmoothTrail : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target; // set in the scene
    engine::Ref<engine::SceneObject> myTransform;

    // The target is set by the scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void Start() override;
    void Update() override;
};
