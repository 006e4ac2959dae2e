/*
 * Chooses in each frame between holding the ring upright and rolling it. The member count,
 * formation flag and radius come from CircleStack, the speed and shedding flags from CirlceMover;
 * both are looked up in OnCreate, and without either nothing turns.
 */
#include "wheel/CircleRotator.h"

#include "platform/engine/Time.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"

void CircleRotator::OnCreate() {
    crclStack = engine::SceneObject::FindFirst<CircleStack>();
    crclMover = engine::SceneObject::FindFirst<CirlceMover>();
}

void CircleRotator::Start() {
    myTransform = &object();
    angularSpeed = kStartAngularSpeed;
}

void CircleRotator::Update() {
    if (!crclStack || !crclMover || !myTransform) return;
    const bool upright = crclStack->myParticles.size() == 1 || crclStack->isFirst;
    if (upright && !crclStack->isFinish && !crclMover->isLossesForward && !crclMover->isLossesUp) {
        myTransform->transform.SetLocalEulerAngles({0, 0, 0});
        for (auto& m : crclStack->myParticles)
            if (m) m->transform.SetLocalEulerAngles({0, 0, 0});
        angularSpeed = 0;
        return;
    }
    if (!isRotate) return;
    const float r = crclStack->radius;
    // A speed of 10 on a radius of 2 gives 5 radians per second, about 5.7 degrees in a 0.02 s
    // frame.
    angularSpeed = r == 0.0f ? kFlatAngularSpeed : crclMover->linearSpeed / r;
    myTransform->transform.Rotate(engine::Vec3(1, 0, 0),
                                  angularSpeed * kDegreesPerRadian * engine::Time::delta());
}
