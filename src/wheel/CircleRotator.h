#pragma once
// CircleRotator: spins the ring so that it rolls at the speed the wheel moves. A single member or the
// start formation runs upright without spinning (unless at the finish or while members are shed);
// otherwise, while isRotate, the ring turns about its own x axis by linearSpeed / radius radians per
// second (1 radian per second for a radius of 0), its top moving toward +z.
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class CircleStack;
class CirlceMover;

class CircleRotator : public engine::Component {
public:
    float angularSpeed = 0; // radians per second
    engine::Ref<engine::SceneObject> myTransform;
    engine::Ref<CircleStack> crclStack;
    engine::Ref<CirlceMover> crclMover;
    bool isRotate = false;

    void OnCreate() override;
    void Start() override;
    // The spin step.
    void Update() override;

    static constexpr float kStartAngularSpeed = 250; // radians per second, before the first spin step
    static constexpr float kFlatAngularSpeed = 1;    // radians per second for a ring of radius 0
    static constexpr float kDegreesPerRadian = 57.295776f;
};
