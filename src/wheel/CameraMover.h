#pragma once
// CameraMover: the game camera follows the wheel from behind and above, at every physics step (also
// before and after the run). With c the followed position, p the camera's, t the step time and
// m = finishMultiplier:
//   x -> lerp(p.x, smoothPosition.x, 2t), y -> lerp(p.y, c.y + 10 - 0.75 (m - 1), t / 3),
//   z -> lerp(p.z, c.z - playerOffset, t * cumSpeed);
// and turns (spherical interpolation by t * m) toward the look point
//   (0, c.y + 3 - 2.25 (m - 1), c.z + 5), with world up (0, 1, 0).
// The key "cam" (0 centred view, 1 side view) is reset to 0 whenever the game scene is created.
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class CameraMover : public engine::Component {
public:
    engine::Ref<engine::SceneObject> mainCircle; // the followed object, set in the scene
    engine::Ref<engine::SceneObject> myTransform;
    float playerOffset = 18;
    engine::Vec3 smoothPosition{0, 0, 0}; // x is the sideways target
    float cumSpeed = 2.5f;
    bool isCamFirst = true;
    float finishMultiplier = 1;

    // The followed object is set by the scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnCreate() override;
    void Start() override;
    // The follow step.
    void FixedUpdate() override;

    // Switches between the centred and the side view (bound to a control).
    void clickOnCameraChangePosition();
    void UpdateStartPos();

    // The point the camera turns toward for a followed position c and multiplier m.
    static engine::Vec3 LookPoint(const engine::Vec3& c, float m);
};
