/*
 * Finds the bend in force and computes how far it shifts a point; without an active component the
 * amounts are 0 and points come back unchanged.
 */
#include "platform/render/data/WorldBend.h"

#include "platform/engine/SceneObject.h"

namespace engine {

WorldBend* WorldBend::Current() {
    for (WorldBend* b : SceneObject::FindAll<WorldBend>())
        if (b->IsActiveAndEnabled()) return b;
    return nullptr;
}

float WorldBend::Horizontal() {
    const WorldBend* b = Current();
    return b ? b->horizontal : 0.0f;
}

float WorldBend::Vertical() {
    const WorldBend* b = Current();
    return b ? b->vertical : 0.0f;
}

Vec3 WorldBend::Apply(const Vec3& p, const Vec3& cameraPosition) {
    const WorldBend* b = Current();
    if (!b) return p;
    return Apply(p, cameraPosition, b->horizontal, b->vertical * b->verticalScale, b->startDistance);
}

Vec3 WorldBend::Apply(const Vec3& p, const Vec3& c, float h, float v, float startDistance) {
    // The clamp keeps points behind the camera or within startDistance straight; squaring a
    // negative distance would bend them too.
    const float d = std::max(0.0f, p.z - c.z - startDistance);
    const float k = kScale * d * d;
    return {p.x + h * k, p.y + v * k, p.z};
}

} // namespace engine
