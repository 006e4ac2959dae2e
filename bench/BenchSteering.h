#pragma once
// The benches' stand-in for a player's finger: steers toward the nearest person ahead by dragging the
// pressed finger sideways (untimed work; the benches measure the frames it drives).
#include <algorithm>
#include <cmath>

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Pointer.h"
#include "platform/physics/Collider.h"
#include "wheel/CirlceMover.h"

namespace bench {

inline void SteerTowardNearestPerson(engine::Vec2& finger) {
    using namespace engine;
    auto* mover = SceneObject::FindFirst<CirlceMover>();
    if (!mover) return;
    const Vec3 w = mover->transform().position();
    float target = 0, nearest = 30;
    for (SceneObject* o : SceneObject::FindAllByTag("part")) {
        auto* c = o->GetComponent<Collider>();
        const Vec3 p = o->transform.position();
        if (!c || !c->IsEnabled() || p.z - w.z < 2 || p.z - w.z > nearest) continue;
        nearest = p.z - w.z;
        target = std::clamp(p.x, -4.0f, 4.0f);
    }
    const float step = std::abs(target - mover->lastTargetPos) < 0.3f ? 1.0f : 3.0f;
    finger.x = std::clamp(finger.x + (target > mover->lastTargetPos ? step : -step), 40.0f, 680.0f);
    PointerDispatcher::Move(PointerDispatcher::ReferenceToWindow(finger));
}

} // namespace bench
