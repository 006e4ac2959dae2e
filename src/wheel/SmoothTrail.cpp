/*
 * Eases an object toward a point beside its target, a share of the gap each frame.
 */
#include "wheel/SmoothTrail.h"

#include "platform/engine/Time.h"
#include "platform/engine/Wiring.h"

void SmoothTrail::ListWiring(engine::Wiring& w) const {
    w.Need("target", target);
}

void SmoothTrail::Start() {
    myTransform = &object();
}

void SmoothTrail::Update() {
    const engine::Vec3 goal = target->transform.position() + engine::Vec3(0, 0.2f, -0.5f);
    const engine::Vec3 p = myTransform->transform.position();
    // At 60 frames per second the share is 0.5; from 1/30 s upward the clamp makes it 1, which
    // prevents overshooting.
    myTransform->transform.SetPosition(p + (goal - p) * engine::Clamp01(30.0f * engine::Time::delta()));
}
