#pragma once
// MoneyPrefab: one money piece of the win coin burst. Every frame it spins about the world vertical
// axis at 200 degrees per second (unless isMoveInDirection, which nothing sets); SetDirection throws
// it: it gets a rigid body, an impulse of (x, 23, z) with x and z whole numbers from -7 to 6, and an
// angular velocity of whole numbers from -10 to 9 on each axis.
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class MoneyPrefab : public engine::Component {
public:
    engine::Ref<engine::SceneObject> myTransform; // its own object, taken before the first frame
    bool isMoveInDirection = false;

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void SetDirection();
};
